/*
 * Tests the window records behind CreateWindowExW and FindWindowW. Each window leaves a marker
 * file in a per-user folder, and that marker lets another process, window_tool, find it. The
 * fixture makes windows and classes through createWindow and undoes them in its destructor;
 * findHere asks this process and findElsewhere asks a fresh window_tool. The tests cover names
 * unfit as file names and ASCII case folding. They also cover markers that vanish when their owner
 * dies and are kept from a program it started, one window per pair of names, which folders may
 * hold markers, and what is found at a marker's name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/windows_ce.h"
#include "tests/support/emulator_limits.h"
#include "tests/support/owner_rights.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace {

// Names go to window_tool as bytes and are widened byte for byte on both sides.
std::u16string widen(const std::string& text) {
    std::u16string wide;
    // Each byte becomes one UTF-16 unit, so "caf\xe9" gives U+00E9 here and in window_tool alike.
    for (unsigned char c : text) wide.push_back(c);
    return wide;
}

class WindowTest : public ::testing::Test {
  protected:
    ~WindowTest() override {
        for (HWND window : windows_) DestroyWindow(window);
        for (const std::u16string& name : classes_) UnregisterClassW(name.c_str(), nullptr);
    }

    HWND createWindow(const std::string& className, const std::string& title) {
        std::u16string wideClass = widen(className);
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = wideClass.c_str();
        // Registration fails when the class exists, matched ignoring case, so only classes this
        // call registered are recorded for unregistering.
        if (RegisterClassW(&windowClass) != 0) classes_.push_back(wideClass);
        HWND window = CreateWindowExW(0, wideClass.c_str(), widen(title).c_str(), WS_POPUP, 0, 0,
                                      100, 100, nullptr, nullptr, nullptr, nullptr);
        if (window != nullptr) windows_.push_back(window);
        return window;
    }

    void destroyWindow(HWND window) {
        EXPECT_TRUE(DestroyWindow(window));
        // Dropped from the list so the destructor does not destroy it a second time.
        std::erase(windows_, window);
    }

    static bool findHere(const std::string& className, const std::string& title) {
        return FindWindowW(widen(className).c_str(), widen(title).c_str()) != nullptr;
    }

    static bool findElsewhere(const std::string& className, const std::string& title) {
        // window_tool find exits with 0 only when it found the window, and with 1 otherwise.
        return waitForExit(
                   startProgram(POCKETLAUNCH_WINDOW_TOOL, {"find", className, title}).pid) == 0;
    }

    // A window_tool process holding a window; it starts game too when one is given.
    static StartedProgram startHolder(const std::string& className, const std::string& title,
                                      const std::string& game = "") {
        std::vector<std::string> arguments{"hold", className, title};
        if (!game.empty()) arguments.push_back(game);
        StartedProgram holder = startProgram(POCKETLAUNCH_WINDOW_TOOL, arguments, Streams::Piped);
        // Waiting for "ready" means the window, and the game if one was given, exist before the
        // test goes on.
        EXPECT_EQ(readLine(holder.output), "ready");
        return holder;
    }

    // The path of the marker that a window "game" of class "game" uses, seen while one lived;
    // empty when it was not the only one.
    fs::path markerOfGame() {
        HWND window = createWindow("game", "game");
        if (window == nullptr) return {};
        // The folder must hold only this window's marker; with anything else in it the result is
        // empty and the caller's ASSERT fails.
        fs::path folder = session_.runtimeFolder() / "pocketlaunch";
        std::vector<fs::path> markers(fs::directory_iterator(folder), fs::directory_iterator{});
        destroyWindow(window);
        return markers.size() == 1 ? markers[0] : fs::path();
    }

    IsolatedSession session_;
    std::vector<HWND> windows_;
    std::vector<std::u16string> classes_;
};

TEST_F(WindowTest, MarkerIsSeenByEveryProcessExactlyWhileTheWindowExists) {
    // Names with separators, dots, quotes, a newline, bytes above 0x7F and lengths of 600 and 900
    // bytes: none can serve as a file name as it stands.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"game", "game"},
        {"../../x/", "a\\b\nc \"*?\""},
        {"caf\xe9", "\xff\x01"},
        {std::string(600, 'c'), std::string(900, 't')},
    };
    for (const auto& [className, title] : names) {
        // Only the first 12 characters of each name go into the trace, which keeps the long names
        // readable.
        SCOPED_TRACE(className.substr(0, 12) + " / " + title.substr(0, 12));
        // Checked before the window exists, so a marker left by an earlier case would show up
        // here.
        EXPECT_FALSE(findElsewhere(className, title));
        HWND window = createWindow(className, title);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(findHere(className, title));
        EXPECT_TRUE(findElsewhere(className, title));
        destroyWindow(window);
        EXPECT_FALSE(findHere(className, title));
        EXPECT_FALSE(findElsewhere(className, title));
    }
}

TEST_F(WindowTest, FindMatchesClassAndTitleTogetherIgnoringAsciiCase) {
    ASSERT_NE(createWindow("Game", "ab"), nullptr);
    EXPECT_TRUE(findHere("GAME", "AB"));
    EXPECT_TRUE(findElsewhere("game", "aB"));
    EXPECT_FALSE(findHere("Game", "abc"));
    // Class and title match as a pair: "Gam" plus "eab" gives the same characters in the same
    // order as "Game" plus "ab", yet it must not match.
    EXPECT_FALSE(findHere("Gam", "eab"));  // the same characters split differently
    EXPECT_FALSE(findHere("ab", "Game"));
    // A null title matches nothing; the search needs both names.
    EXPECT_EQ(FindWindowW(u"Game", nullptr), nullptr);
}

TEST_F(WindowTest, MarkerVanishesWhenItsOwnerIsKilled) {
    StartedProgram holder = startHolder("game", "game");
    EXPECT_TRUE(findHere("game", "game"));
    // The holder is killed without a chance to destroy its window, yet both this process and
    // another must stop finding it.
    killChild(holder.pid);
    EXPECT_FALSE(findHere("game", "game"));
    EXPECT_FALSE(findElsewhere("game", "game"));
    // No stale marker stands in the way of a new window.
    EXPECT_NE(createWindow("game", "game"), nullptr);
}

TEST_F(WindowTest, MarkerIsNotHeldByAProgramItsOwnerStarted) {
    if (const std::string why = orphanAdoptionMissing(); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder gameFolder;
    installProgram(POCKETLAUNCH_PROCESS_PROBE, gameFolder.path(), "install.dat");
    // The holder starts the probe with handle inheritance on, so only close-on-exec keeps the
    // marker's descriptor from it.
    StartedProgram holder = startHolder("game", "game", (gameFolder / "install.dat").string());
    ProbeReport game = waitForProbeReport(gameFolder.path());
    ASSERT_GT(game.pid, 0);
    // Only the standard descriptors: the marker's descriptor did not reach the game.
    EXPECT_EQ(game.fds, (std::vector<int>{0, 1, 2}));

    killChild(holder.pid);
    // The game outlives the holder, yet the window is gone, so the game held nothing that kept the
    // marker.
    EXPECT_TRUE(childRunning(game.pid));
    EXPECT_FALSE(findHere("game", "game"));
    killChild(game.pid);
}

TEST_F(WindowTest, SecondWindowOfTheSameNamesIsNotMade) {
    ASSERT_NE(createWindow("game", "game"), nullptr);
    // "GAME" equals "game" ignoring ASCII case, so these are the same names and the second window
    // is refused.
    EXPECT_EQ(createWindow("GAME", "game"), nullptr);
    StartedProgram holder =
        startProgram(POCKETLAUNCH_WINDOW_TOOL, {"hold", "game", "game"}, Streams::Piped);
    // Another process is refused too; window_tool exits with 2 when CreateWindowExW fails.
    EXPECT_EQ(waitForExit(holder.pid), 2);  // window_tool's "could not make the window"
}

TEST_F(WindowTest, ClassesAndWindowsFollowTheSystemRules) {
    EXPECT_EQ(CreateWindowExW(0, u"unknown", u"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    HWND window = createWindow("game", "game");
    ASSERT_NE(window, nullptr);
    WNDCLASSW again = {};
    again.lpszClassName = u"GAME";
    // Class names also match ignoring case, so "GAME" is already registered.
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_FALSE(UnregisterClassW(u"game", nullptr));  // a window still uses it

    // ShowWindow returns whether the window was visible before; a WS_POPUP window without
    // WS_VISIBLE starts hidden.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // made hidden
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_EQ(DefWindowProcW(window, 0, 0, 0), 0);
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);

    destroyWindow(window);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassW(u"game", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"game", nullptr));
    // The class is already unregistered, so the destructor must not try again.
    classes_.clear();
}

// Markers live only where no other user can add, remove or replace files.
class MarkerFolderTest : public WindowTest {
  protected:
    // HOME points at a scratch folder, so the ~/.cache folder lands where the test can inspect it.
    MarkerFolderTest() { setenv("HOME", home_.path().c_str(), 1); }
    ScratchFolder home_;
};

TEST_F(MarkerFolderTest, SharedRuntimeFolderIsPassedOverForTheHomeFolder) {
    ScratchFolder shared;
    // fs::perms::all is 0777: any user could add or remove files there, so it must be passed over.
    fs::permissions(shared.path(), fs::perms::all);
    setenv("XDG_RUNTIME_DIR", shared.path().c_str(), 1);
    ASSERT_NE(createWindow("game", "game"), nullptr);
    EXPECT_TRUE(findElsewhere("game", "game"));
    EXPECT_TRUE(fs::is_empty(shared.path()));

    fs::path folder = home_ / ".cache/pocketlaunch";
    struct stat status;
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The folder and marker the launcher makes are the owner's alone: 0700 and 0600.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    std::vector<fs::path> markers(fs::directory_iterator(folder), fs::directory_iterator{});
    ASSERT_EQ(markers.size(), 1u);
    ASSERT_EQ(stat(markers[0].c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A cache kept on another disk is often linked into place.
TEST_F(MarkerFolderTest, SymbolicLinkIsFollowedOnlyToAPrivateFolderAndOnlyWhenItIsTheUsers) {
    struct Case {
        const char* what;
        bool inRuntimeFolder;  // runtime/pocketlaunch, else ~/.cache
        fs::perms targetPermissions;
        bool linkOfAnotherUser;
        bool guarded;
    };
    const Case cases[] = {
        {"private runtime target", true, fs::perms::owner_all, false, true},
        {"private cache target", false, fs::perms::owner_all, false, true},
        {"shared target", true, fs::perms::all, false, false},
        {"shared cache target", false, fs::perms::all, false, false},
        {"another user's link", true, fs::perms::owner_all, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder target;
        ScratchFolder runtime;
        ScratchFolder home;
        fs::permissions(target.path(), c.targetPermissions);
        fs::path link = runtime / "pocketlaunch";
        if (c.inRuntimeFolder) {
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
            setenv("HOME", home.path().c_str(), 1);
            link = home / ".cache";
        }
        // The folder for markers is a link to target; whether markers go there depends on the
        // target's mode and on who owns the link.
        fs::create_directory_symlink(target.path(), link);
        if (c.linkOfAnotherUser) {
            if (const std::string why = givingFilesAwayMissing(); !why.empty()) {
                GTEST_SKIP() << why;
            }
            // lchown changes the link itself, not its target, giving it to another user and group.
            ASSERT_EQ(lchown(link.c_str(), 12345, 12345), 0);
        }

        HWND window = createWindow("game", "game");
        // In guarded cases the window is made and its marker lies in target; in the others the
        // window is refused and target stays empty.
        EXPECT_EQ(window != nullptr, c.guarded);
        EXPECT_EQ(findElsewhere("game", "game"), c.guarded);
        EXPECT_EQ(fs::is_empty(target.path()), !c.guarded);
        if (window != nullptr) destroyWindow(window);
    }
}

// What a crash, a hand or an older program left at a marker's name: no window holds it, so it
// must not keep every window from being made.
TEST_F(WindowTest, StaleThingAtTheMarkersNameIsReplaced) {
    const fs::path marker = markerOfGame();
    ASSERT_FALSE(marker.empty());

    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"folder", [](const fs::path& path) { fs::create_directory(path); }},
        {"FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"link", [](const fs::path& path) { fs::create_symlink("/dev/null", path); }},
        {"file without permissions",
         [](const fs::path& path) {
             std::ofstream(path).flush();
             fs::permissions(path, fs::perms::none);
         }},
        {"file open to all",
         [](const fs::path& path) {
             std::ofstream(path).flush();
             fs::permissions(path, fs::perms::all);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all clears whatever the previous case left at the name, folders included.
        fs::remove_all(marker);
        c.make(marker);
        HWND window = createWindow("game", "game");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(findElsewhere("game", "game"));
        struct stat status;
        // lstat, not stat, so a link is judged as itself: the name must now hold a plain file of
        // mode 0600.
        ASSERT_EQ(lstat(marker.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        // A second window still finds the place taken.
        StartedProgram holder =
            startProgram(POCKETLAUNCH_WINDOW_TOOL, {"hold", "game", "game"}, Streams::Piped);
        EXPECT_EQ(waitForExit(holder.pid), 2);
        destroyWindow(window);
    }
}

// A hard link planted at the marker's name leads to a file the launcher did not make: it is used
// as a marker, but its mode stays the owner's.
TEST_F(WindowTest, HardLinkAtTheMarkersNameKeepsItsFilesMode) {
    const fs::path marker = markerOfGame();
    ASSERT_FALSE(marker.empty());

    const fs::path planted = session_.runtimeFolder() / "document";
    std::ofstream(planted) << "text";
    // 0644: if the launcher forced the marker's 0600 onto this file through the hard link, the
    // check below would fail.
    fs::permissions(planted, fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
    fs::create_hard_link(planted, marker);
    HWND window = createWindow("game", "game");
    ASSERT_NE(window, nullptr);
    struct stat status;
    ASSERT_EQ(stat(planted.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    destroyWindow(window);
}

TEST_F(MarkerFolderTest, NoWindowWithoutAPrivateFolder) {
    unsetenv("XDG_RUNTIME_DIR");
    // With no runtime folder and a home open to all, no private place exists, so no window is made
    // and nothing is written into home.
    fs::permissions(home_.path(), fs::perms::all);
    EXPECT_EQ(createWindow("game", "game"), nullptr);
    EXPECT_FALSE(findHere("game", "game"));
    EXPECT_TRUE(fs::is_empty(home_.path()));
}

}  // namespace
