// Photographs the picture window on a virtual X display and compares it with the reference.
#include "demo/picture_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "image_test_support.h"
#include "platform/windows_ce.h"

extern char** environ;

namespace {

// The program's path found through PATH, or empty.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Starts a program with its output thrown away and closeInChild closed in it.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            int closeInChild = -1) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

unsigned bigEndianWord(const Bytes& bytes, std::size_t at) {
    return unsigned(bytes[at]) << 24 | unsigned(bytes[at + 1]) << 16 |
           unsigned(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Red, green and blue of an xwd dump of a true-colour window with 32-bit pixels, as a PPM holds
// them; an empty picture for anything else.
Pnm readXwd(const Bytes& dump) {
    Pnm picture;
    if (dump.size() < 100) return picture;
    auto field = [&](int index) { return bigEndianWord(dump, 4 * std::size_t(index)); };
    unsigned headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    unsigned bitsPerPixel = field(11), bytesPerLine = field(12), colors = field(19);
    unsigned masks[3] = {field(14), field(15), field(16)};
    std::size_t start = headerSize + std::size_t(colors) * 12;
    if (bitsPerPixel != 32 || dump.size() < start + std::size_t(bytesPerLine) * height) {
        return picture;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.depth = 3;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            std::size_t at = start + std::size_t(y) * bytesPerLine + 4 * std::size_t(x);
            unsigned pixel = byteOrder == 0
                                 ? unsigned(dump[at]) | unsigned(dump[at + 1]) << 8 |
                                       unsigned(dump[at + 2]) << 16 | unsigned(dump[at + 3]) << 24
                                 : bigEndianWord(dump, at);
            for (unsigned mask : masks) {
                picture.samples.push_back(
                    static_cast<unsigned char>((pixel & mask) >> __builtin_ctz(mask)));
            }
        }
    }
    return picture;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PictureWindow : public ::testing::Test {
  protected:
    // One virtual display for the suite, on a display number the server picks itself. It must
    // not reset when its last client leaves: a window opened during a reset would find no
    // display.
    static void SetUpTestSuite() {
        std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) return;
        int ready[2];
        if (pipe(ready) != 0) return;
        server = spawn(xvfb,
                       {"-displayfd", std::to_string(ready[1]), "-screen", "0", "640x480x24",
                        "-nolisten", "tcp", "-noreset"},
                       ready[0]);
        close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (server > 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 &&
               c != '\n') {
            number.push_back(c);
        }
        close(ready[0]);
        if (!number.empty()) display = ":" + number;
    }

    static void TearDownTestSuite() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitFor(server);
        }
        server = -1;
        display.clear();
    }

    void SetUp() override {
        if (findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        ASSERT_FALSE(findProgram("xwd").empty()) << "xwd (x11-apps) is missing";
    }

    // The window's pixels, or an empty picture while there is no such window.
    static Pnm screenshot(const std::string& title) {
        std::string shot = executableFolder() + "/window_" + std::to_string(getpid()) + ".xwd";
        pid_t xwd = spawn(findProgram("xwd"),
                          {"-display", display, "-name", title, "-silent", "-out", shot});
        Pnm picture;
        if (xwd > 0 && waitFor(xwd) == 0) picture = readXwd(readBytes(shot));
        std::remove(shot.c_str());
        return picture;
    }

    static pid_t server;
    static std::string display;
};

pid_t PictureWindow::server = -1;
std::string PictureWindow::display;

struct Shown {
    const char* picture;
    const char* reference;
};

TEST_F(PictureWindow, ShowsThePictureAsItsReferenceDecode) {
    const Shown cases[] = {{"tga/tga24_bl_raw.tga", "tga/tga24_bl_raw.ppm"},
                           {"jpeg/jpeg_rgb420_q85.jpg", "jpeg/jpeg_rgb420_q85.ppm"}};
    for (const Shown& shown : cases) {
        std::string source(shown.picture);
        std::string name = "window_picture" + source.substr(source.rfind('.'));
        std::string placed = executableFolder() + "/" + name;
        writeBytes(placed, readBytes(testDataPath(shown.picture)));
        Pnm expected = readPnm(testDataPath(shown.reference));

        pid_t window = fork();
        if (window == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            auto result = showPictureWindow(name.c_str(), 30, name.c_str());
            _exit(result == PictureWindowResult::Shown ? 0 : 3);
        }
        ASSERT_GT(window, 0);
        // The window appears and is drawn a moment after the process starts.
        Pnm shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool ended = false;
        while (std::chrono::steady_clock::now() < deadline) {
            ended = waitpid(window, nullptr, WNOHANG) != 0;
            if (ended) break;
            shot = screenshot(name);
            if (shot.samples == expected.samples) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended) {
            kill(window, SIGTERM);
            waitpid(window, nullptr, 0);
        }
        EXPECT_FALSE(ended) << shown.picture << ": the window process ended without a window";
        std::remove(placed.c_str());

        EXPECT_EQ(shot.width, expected.width) << shown.picture;
        EXPECT_EQ(shot.height, expected.height) << shown.picture;
        auto differ = std::mismatch(shot.samples.begin(), shot.samples.end(),
                                    expected.samples.begin(), expected.samples.end());
        EXPECT_TRUE(shot.samples == expected.samples)
            << shown.picture << ": first difference at sample "
            << (differ.first - shot.samples.begin());
    }
}

// A game names its window so that the launcher finds it while the game runs.
TEST_F(PictureWindow, WindowCarriesTheClassAndTitleItIsGiven) {
    std::string placed = executableFolder() + "/named_window.tga";
    writeBytes(placed, readBytes(testDataPath("tga/tga24_bl_raw.tga")));
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(FindWindowW(u"game", u"game"), nullptr);
    pid_t window = fork();
    if (window == 0) {
        auto result = showPictureWindow("named_window.tga", 30, "game");
        _exit(result == PictureWindowResult::Shown ? 0 : 3);
    }
    ASSERT_GT(window, 0);
    bool found = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        found = FindWindowW(u"game", u"game") != nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(FindWindowW(u"game", u"named_window.tga"), nullptr);
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
    unsetenv("DISPLAY");
    std::remove(placed.c_str());
}

}  // namespace
