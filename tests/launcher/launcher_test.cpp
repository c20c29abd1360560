// Runs the real launcher, copied into a temporary program folder, with process_probe as its game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/game_arguments.h"
#include "launcher/win_main.h"
#include "platform/windows_ce.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/support/emulator_limits.h"
#include "tests/support/owner_rights.h"
#include "tests/support/programs.h"
#include "tests/support/tools.h"
#include "tests/support/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using namespace pocketlaunch::detail;

bool launcherWindowExists() {
    return FindWindowW(u"game", u"game") != nullptr;
}

// The arguments the game gets after its path: the build's command line split at blanks.
std::vector<std::string> gameArguments(const std::string& path) {
    std::vector<std::string> arguments{path};
    std::istringstream words(POCKETLAUNCH_GAME_ARGUMENTS);
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

// What the launcher wrote to the program folder's error log after its header line.
std::string loggedFailure(const fs::path& folder) {
    std::string log = readHostFile(folder / "gerr.log");
    std::size_t header = log.find('\n');
    return header == std::string::npos ? log : log.substr(header + 1);
}

// Where a process's descriptor leads.
std::string descriptorTarget(pid_t pid, int fd) {
    std::error_code error;
    return fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "fd" / std::to_string(fd),
                            error)
        .string();
}

class LauncherTest : public LauncherFixture {
  protected:
    void installGame() {
        installProgram(POCKETLAUNCH_PROCESS_PROBE, folder_.path(), "install.dat");
    }

    // Runs the launcher and, when it starts a game, gives the game's report.
    ProbeReport launchGame(double timeoutSeconds = 20) {
        fs::remove(folder_ / "probe_report.txt");
        EXPECT_EQ(runLauncher(), kExitSuccess);
        EXPECT_EQ(errors(), "");
        return waitForProbeReport(folder_.path(), timeoutSeconds);
    }

    // The launcher's exit code; what it wrote to standard error is in errors().
    int runLauncher(const std::vector<std::string>& arguments = {}) {
        return waitForExit(startLauncher(arguments).pid);
    }
};

TEST_F(LauncherTest, StartsTheGameWithTheFixedCommandLineAndEndsBeforeIt) {
    if (const std::string why = orphanAdoptionMissing(); !why.empty()) GTEST_SKIP() << why;
    installGame();
    // The game must not inherit a blocked or ignored signal from whoever started the launcher.
    const NonDefaultSignals signals;

    const std::vector<std::string> launcherArguments[] = {{}, {"a", "b c"}, {"-launched", "x"}};
    for (const std::vector<std::string>& arguments : launcherArguments) {
        EXPECT_EQ(runLauncher(arguments), kExitSuccess);
        EXPECT_EQ(errors(), "");

        ProbeReport game = waitForProbeReport(folder_.path());
        ASSERT_GT(game.pid, 0);
        EXPECT_TRUE(childRunning(game.pid));  // handed to us when the launcher ended
        EXPECT_EQ(game.arguments, gameArguments((folder_ / "install.dat").string()));
        EXPECT_EQ(game.sid, game.pid);
        EXPECT_EQ(game.blocked, "");
        EXPECT_EQ(game.ignored, "");
        // The standard streams and the launcher's marker, which keeps the guard while the game
        // runs; nothing else.
        EXPECT_EQ(game.fds, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(descriptorTarget(game.pid, 3)
                        .starts_with((session_.runtimeFolder() / "pocketlaunch/").string()))
            << descriptorTarget(game.pid, 3);
        EXPECT_TRUE(launcherWindowExists());
        killChild(game.pid);
        EXPECT_FALSE(launcherWindowExists());
        fs::remove(folder_ / "probe_report.txt");
    }
}

TEST_F(LauncherTest, GameFileWithoutContentIsReportedAtOnceAndNothingStarts) {
    const fs::path game = folder_ / "install.dat";
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
        const char* reason;  // after the box's text on standard error
        bool refusedToRead = false;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "No such file or directory"},
        {"empty", [](const fs::path& path) { std::ofstream(path).flush(); }, "it is empty"},
        // Opening a FIFO for reading would wait for a writer that never comes.
        {"FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0700), 0); },
         "it is not a regular file"},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }, "it is a folder"},
        {"unreadable",
         [](const fs::path& path) {
             std::ofstream(path) << "game";
             fs::permissions(path, fs::perms::none);
         },
         "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game);
        c.make(game);
        // Root reads it all the same.
        if (c.refusedToRead && !refusalMissing(Access::Read, game.string()).empty()) continue;
        StartedProgram launcher = startLauncher();
        std::optional<int> exitCode = waitForExit(launcher.pid, 20);
        ASSERT_TRUE(exitCode.has_value()) << processStatus(launcher.pid);
        EXPECT_EQ(*exitCode, kExitGameFileMissing);
        EXPECT_EQ(errors(), std::string("file not found: install.dat: ") + c.reason + "\n");
        EXPECT_EQ(loggedFailure(folder_.path()), errors());
        EXPECT_TRUE(childProcesses().empty());
        EXPECT_FALSE(launcherWindowExists());
    }
}

TEST_F(LauncherTest, GameLargerThanAnIntCanCountStarts) {
    installGame();
    // 3 GiB, sparse: the program followed by zeros, which the system never loads.
    fs::resize_file(folder_ / "install.dat", std::uintmax_t{3} << 30);
    EXPECT_EQ(runLauncher(), kExitSuccess);
    EXPECT_EQ(errors(), "");
    ProbeReport game = waitForProbeReport(folder_.path());
    ASSERT_GT(game.pid, 0);
    killChild(game.pid);
}

TEST_F(LauncherTest, StandardErrorWithoutReaderDoesNotEndTheRun) {
    int errorPipe[2];
    ASSERT_EQ(pipe2(errorPipe, O_CLOEXEC), 0);
    close(errorPipe[0]);
    StartedProgram launcher =
        startProgramWithError((folder_ / "launcher").string(), {}, errorPipe[1]);
    close(errorPipe[1]);
    EXPECT_EQ(waitForExit(launcher.pid), kExitGameFileMissing);
    EXPECT_FALSE(launcherWindowExists());
}

TEST_F(LauncherTest, RunsUnguardedWithOneLineOfWarningWhenMarkersHaveNoPrivateFolder) {
    installGame();
    ScratchFolder sharedHome;
    fs::permissions(sharedHome.path(), fs::perms::all);
    setenv("HOME", sharedHome.path().c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");

    EXPECT_EQ(runLauncher(), kExitSuccess);
    std::string warning = errors();
    EXPECT_NE(warning.find("guard"), std::string::npos) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    ProbeReport game = waitForProbeReport(folder_.path());
    ASSERT_GT(game.pid, 0);
    killChild(game.pid);
}

TEST_F(LauncherTest, GameThatCannotBeStartedIsReported) {
    if (const std::string why = failedStartReportMissing(); !why.empty()) GTEST_SKIP() << why;
    installGame();
    fs::permissions(folder_ / "install.dat", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(runLauncher(), kExitStartFailed);
    EXPECT_EQ(errors(), "CreateProcess: install.dat: Permission denied\n");
    EXPECT_EQ(loggedFailure(folder_.path()), errors());
    EXPECT_TRUE(childProcesses().empty());

    // A shell would run these lines; the launcher starts no shell.
    std::ofstream(folder_ / "install.dat") << "touch shell_ran\n";
    fs::permissions(folder_ / "install.dat", fs::perms::owner_all);
    EXPECT_EQ(runLauncher(), kExitStartFailed);
    EXPECT_EQ(errors(), "CreateProcess: install.dat: Exec format error\n");
    EXPECT_EQ(loggedFailure(folder_.path()), errors());
    EXPECT_FALSE(fs::exists(folder_ / "shell_ran"));
}

TEST_F(LauncherTest, FailureInAFolderThatCannotBeWrittenLeavesNoLog) {
    fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (const std::string why = refusalMissing(Access::Create, (folder_ / "gerr.log").string());
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(runLauncher(), kExitGameFileMissing);
    EXPECT_EQ(errors(), "file not found: install.dat: No such file or directory\n");
    EXPECT_FALSE(fs::exists(folder_ / "gerr.log"));
    fs::permissions(folder_.path(), fs::perms::owner_all);
}

TEST_F(LauncherTest, FolderNameWithABackslashIsNotTakenForAnotherFolder) {
    // "x\\y" would read as the folder "x/y" in the CE form of the path; a decoy waits there.
    fs::path folder = folder_ / "x\\y";
    fs::path decoy = folder_ / "x" / "y";
    fs::create_directories(folder);
    fs::create_directories(decoy);
    installProgram(POCKETLAUNCH_LAUNCHER, folder, "launcher");
    installProgram(POCKETLAUNCH_PROCESS_PROBE, folder, "install.dat");
    installProgram(POCKETLAUNCH_PROCESS_PROBE, decoy, "install.dat");

    StartedProgram launcher =
        startProgram((folder / "launcher").string(), {}, Streams::Inherited, errorFile().string());
    EXPECT_EQ(waitForExit(launcher.pid), kExitGameFileMissing);
    EXPECT_EQ(errors(), "file not found: install.dat: the program folder cannot be named\n");
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(fs::exists(decoy / "probe_report.txt"));
}

TEST_F(LauncherTest, EndsAtOnceWhileAnotherHoldsTheWindow) {
    installGame();
    StartedProgram holder =
        startProgram(POCKETLAUNCH_WINDOW_TOOL, {"hold", "game", "game"}, Streams::Piped);
    ASSERT_EQ(readLine(holder.output), "ready");

    EXPECT_EQ(runLauncher(), kExitSuccess);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(childProcesses(), std::vector<pid_t>{holder.pid});
    EXPECT_FALSE(fs::exists(folder_ / "probe_report.txt"));
    EXPECT_TRUE(launcherWindowExists());
}

// How many launchers have come to a step of launch_gate.
int arrivalsAt(const ScratchFolder& gate, const std::string& step) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(gate.path())) {
        count += entry.path().filename().string().starts_with(step + ".") ? 1 : 0;
    }
    return count;
}

bool waitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The worst case of launchers started together: every one has looked for the window and found
// none before any makes one, and the one that makes it is held at the game's start until all
// the others have ended.
TEST_F(LauncherTest, CrowdStartedTogetherStartsExactlyOneGame) {
    // The game that started is found among the orphans this process adopts.
    if (const std::string why = orphanAdoptionMissing(); !why.empty()) GTEST_SKIP() << why;
    installGame();
    ScratchFolder gate;
    ASSERT_EQ(mkfifo((gate / "window").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((gate / "game").c_str(), 0600), 0);
    setenv("POCKETLAUNCH_GATE", gate.path().c_str(), 1);
    setenv("LD_PRELOAD", POCKETLAUNCH_LAUNCH_GATE, 1);
    // With a shared sanitizer runtime, the gate is loaded before it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string options =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    constexpr int kLaunchers = 100;
    std::vector<pid_t> launchers;
    for (int i = 0; i < kLaunchers; ++i) launchers.push_back(startLauncher().pid);
    unsetenv("LD_PRELOAD");
    auto ended = [&] {
        return std::count_if(launchers.begin(), launchers.end(),
                             [](pid_t pid) { return !childRunning(pid); });
    };

    ASSERT_TRUE(waitUntil([&] { return arrivalsAt(gate, "window") == kLaunchers; }));
    int windowGate = open((gate / "window").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(waitUntil([&] { return arrivalsAt(gate, "game") + ended() == kLaunchers; }));
    EXPECT_EQ(arrivalsAt(gate, "game"), 1);
    int gameGate = open((gate / "game").c_str(), O_RDWR | O_CLOEXEC);

    for (pid_t pid : launchers) EXPECT_EQ(waitForExit(pid), kExitSuccess);
    EXPECT_EQ(errors(), "");
    std::vector<pid_t> games = childProcesses();
    EXPECT_EQ(games.size(), 1u);
    for (pid_t game : games) killChild(game);
    close(windowGate);
    close(gameGate);
}

TEST_F(LauncherTest, FaultEndsTheRunWithTheCrashExitCode) {
    // A full pipe as standard error holds the launcher still in its "file not found" line, with
    // its window made, until the fault comes.
    int errorPipe[2];
    ASSERT_EQ(pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    while (write(errorPipe[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(errorPipe[1], F_SETFL, 0);
    StartedProgram launcher =
        startProgramWithError((folder_ / "launcher").string(), {}, errorPipe[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!launcherWindowExists() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(launcherWindowExists());

    kill(launcher.pid, SIGSEGV);
    std::optional<int> exitCode = waitForExit(launcher.pid, 60);
    close(errorPipe[0]);
    close(errorPipe[1]);
    ASSERT_TRUE(exitCode.has_value()) << processStatus(launcher.pid);
    EXPECT_EQ(*exitCode, kExitCrashed);
    EXPECT_FALSE(launcherWindowExists());
    EXPECT_TRUE(childProcesses().empty());
}

// The guard lasts while the game runs: the game keeps the launcher's marker open. The game runs
// until the test ends it (a game running a few seconds, whatever the machine's pace).
TEST_F(LauncherTest, RunningGameKeepsASecondLauncherOutUntilItEnds) {
    if (const std::string why = orphanAdoptionMissing(); !why.empty()) GTEST_SKIP() << why;
    installGame();
    setenv("POCKETLAUNCH_PROBE_END", "end_game", 1);
    ProbeReport game = launchGame();
    ASSERT_GT(game.pid, 0);
    EXPECT_EQ(game.fds, (std::vector<int>{0, 1, 2, 3}));

    fs::remove(folder_ / "probe_report.txt");
    EXPECT_EQ(runLauncher(), kExitSuccess);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(childProcesses(), std::vector<pid_t>{game.pid});
    EXPECT_FALSE(fs::exists(folder_ / "probe_report.txt"));

    std::ofstream(folder_ / "end_game").flush();
    EXPECT_EQ(waitForExit(game.pid), 0);  // ended by itself
    fs::remove(folder_ / "end_game");
    EXPECT_FALSE(launcherWindowExists());
    ProbeReport next = launchGame();
    unsetenv("POCKETLAUNCH_PROBE_END");
    ASSERT_GT(next.pid, 0);
    EXPECT_NE(next.pid, game.pid);
    killChild(next.pid);
}

TEST_F(LauncherTest, KilledGameReleasesTheGuard) {
    if (const std::string why = orphanAdoptionMissing(); !why.empty()) GTEST_SKIP() << why;
    installGame();
    ProbeReport game = launchGame();
    ASSERT_GT(game.pid, 0);
    killChild(game.pid);
    ProbeReport next = launchGame();
    ASSERT_GT(next.pid, 0);
    killChild(next.pid);
}

// launcher.ini's text replaces the build's, split as Windows splits a command line.
TEST_F(LauncherTest, ArgumentsComeFromLauncherIniElseFromTheBuild) {
    installGame();
    installProgram(POCKETLAUNCH_LAUNCHER_WITH_ARGUMENTS, folder_.path(), "launcher");
    const std::vector<std::string> built{"--built", "two words"};
    struct Case {
        const char* ini;  // nullptr: no launcher.ini
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {nullptr, built},
        {"[other]\narguments=-x\n", built},
        {"[launcher]\nwindowed=1\n", built},
        {"[launcher]\narguments=\n", {}},
        {"[Launcher]\r\nArguments = --level 3 \"two words\" a\\\"b\r\n",
         {"--level", "3", "two words", "a\"b"}},
        // Backslashes escape only before a quote, and only in pairs there.
        {"[launcher]\narguments=a\\\\b \"c\\\\\" d\\\\\\\"e \"\"", {"a\\\\b", "c\\", "d\\\"e", ""}},
        {"[launcher]\narguments=  \"open quote runs  to the end\n",
         {"open quote runs  to the end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini != nullptr ? c.ini : "no launcher.ini");
        fs::remove(folder_ / "launcher.ini");
        if (c.ini != nullptr) std::ofstream(folder_ / "launcher.ini") << c.ini;
        ProbeReport game = launchGame();
        ASSERT_GT(game.pid, 0);
        std::vector<std::string> expected{(folder_ / "install.dat").string()};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(game.arguments, expected);
        killChild(game.pid);
    }
}

TEST_F(LauncherTest, ArgumentsThatCannotBeUsedAreRefusedWholeAndNothingStarts) {
    installGame();
    struct Case {
        std::string arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"--level\t3", "launcher.ini: the arguments hold a control character"},
        {"--level \x1b[2J", "launcher.ini: the arguments hold a control character"},
        {std::string(kCommandLineCapacity, 'x'),
         "launcher.ini: the arguments are longer than 32508 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::ofstream(folder_ / "launcher.ini") << "[launcher]\narguments=" << c.arguments << "\n";
        EXPECT_EQ(runLauncher(), kExitStartFailed);
        EXPECT_EQ(errors(), std::string("CreateProcess: install.dat: ") + c.reason + "\n");
        EXPECT_EQ(loggedFailure(folder_.path()), errors());
        EXPECT_TRUE(childProcesses().empty());
        EXPECT_FALSE(launcherWindowExists());
    }
}

// An X display that takes connections and never answers: a listening socket where libxcb looks
// for display :number first (an abstract socket, so no file is left behind).
class SilentDisplay {
  public:
    SilentDisplay() {
        for (int number = 600; number < 700 && socket_ < 0; ++number) {
            int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(candidate, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                listen(candidate, 8) == 0) {
                socket_ = candidate;
                name_ = ":" + std::to_string(number);
            } else {
                close(candidate);
            }
        }
    }
    ~SilentDisplay() {
        if (socket_ >= 0) close(socket_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& name() const { return name_; }

  private:
    int socket_ = -1;
    std::string name_;
};

TEST_F(LauncherTest, DisplayThatNeverAnswersHoldsTheGameBackOnlyAMoment) {
    installGame();
    SilentDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no free display number";
    setenv("DISPLAY", display.name().c_str(), 1);
    StartedProgram launcher = startLauncher();
    // The look-up gives up after a second; waiting forever for the server is the fault.
    ProbeReport game = waitForProbeReport(folder_.path(), 2);
    EXPECT_GT(game.pid, 0);
    EXPECT_EQ(waitForExit(launcher.pid, 20), kExitSuccess);
    EXPECT_EQ(errors(), "");
    if (game.pid > 0) killChild(game.pid);
}

// Real X windows on a virtual display, made by a program that no launcher started.
class LauncherOnDisplayTest : public LauncherTest {
  protected:
    void SetUp() override {
        std::string why = toolsMissing({"Xvfb"});
        if (why.empty() && std::string(POCKETLAUNCH_X_WINDOW_TOOL).empty()) {
            why = "needs libxcb1-dev (scripts/setup.sh), which x_window_tool is built with";
        }
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
        display_.makeCurrent();
    }

    // A window of that class and those titles ("-" for none) while the result lives; when
    // managed, once a window manager has taken it in.
    StartedProgram showWindow(const std::string& className, const std::string& netTitle,
                              const std::string& title, bool managed = false) {
        std::vector<std::string> arguments{className, netTitle, title};
        if (managed) arguments.push_back("managed");
        StartedProgram window = startProgram(POCKETLAUNCH_X_WINDOW_TOOL, arguments, Streams::Piped);
        EXPECT_EQ(readLine(window.output), "ready");
        return window;
    }

    VirtualDisplay display_{"320x240x24"};
};

TEST_F(LauncherOnDisplayTest, WindowOfClassAndTitleGameKeepsTheLauncherOut) {
    installGame();
    struct Case {
        const char* className;
        const char* netTitle;  // _NET_WM_NAME
        const char* title;     // WM_NAME
        bool keepsOut;
    };
    const Case cases[] = {
        {"game", "game", "game", true},
        {"Game", "GAME", "-", true},  // X names classes capitalised
        {"game", "-", "game", true},  // older programs set WM_NAME alone
        {"game", "other", "other", false},
        {"game", "other", "game", false},  // _NET_WM_NAME is the title when set
        {"other", "game", "game", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " / " + c.netTitle + " / " + c.title);
        StartedProgram window = showWindow(c.className, c.netTitle, c.title);
        fs::remove(folder_ / "probe_report.txt");
        EXPECT_EQ(runLauncher(), kExitSuccess);
        EXPECT_EQ(errors(), "");
        ProbeReport game = waitForProbeReport(folder_.path(), c.keepsOut ? 1 : 20);
        EXPECT_EQ(game.pid > 0, !c.keepsOut);
        if (game.pid > 0) killChild(game.pid);
        close(window.input);
        EXPECT_EQ(waitForExit(window.pid), 0);
    }
}

// twm puts each client window into a frame of its own and names none of them in
// _NET_CLIENT_LIST: the client is the frame's child that carries WM_STATE.
TEST_F(LauncherOnDisplayTest, WindowInAFrameOfAManagerWithoutEwmhCounts) {
    if (const std::string why = toolsMissing({"twm"}); !why.empty()) GTEST_SKIP() << why;
    installGame();
    // Its default fonts are not on every X server, the server's own "fixed" is; and it places
    // new windows itself rather than wait for a click.
    const fs::path settings = logs_ / "twmrc";
    std::ofstream(settings) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                               "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n"
                               "RandomPlacement\nNoGrabServer\n";
    StartedProgram manager = startProgram(findTool("twm"), {"-f", settings.string()},
                                          Streams::Inherited, (logs_ / "twm.txt").string());
    const std::pair<const char*, bool> titles[] = {{"game", true}, {"other", false}};
    for (const auto& [title, keepsOut] : titles) {
        SCOPED_TRACE(title);
        StartedProgram window = showWindow("game", title, title, true);
        fs::remove(folder_ / "probe_report.txt");
        EXPECT_EQ(runLauncher(), kExitSuccess);
        EXPECT_EQ(errors(), "");
        ProbeReport game = waitForProbeReport(folder_.path(), keepsOut ? 1 : 20);
        EXPECT_EQ(game.pid > 0, !keepsOut);
        if (game.pid > 0) killChild(game.pid);
        close(window.input);
        EXPECT_EQ(waitForExit(window.pid), 0);
    }
    killChild(manager.pid);
}

TEST_F(LauncherOnDisplayTest, WithoutADisplayOnlyMarkersCount) {
    installGame();
    StartedProgram window = showWindow("game", "game", "game");
    unsetenv("DISPLAY");
    ProbeReport game = launchGame();
    EXPECT_GT(game.pid, 0);
    if (game.pid > 0) killChild(game.pid);
    close(window.input);
}

}  // namespace
