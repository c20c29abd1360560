// The launcher's "file not found" box as a user sees it: on a virtual X screen, found by its
// title, its text on the screen, closed with OK.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "launcher/win_main.h"
#include "test_programs.h"

namespace {

using namespace pocketlaunch::detail;

// All a program writes to its standard output, and its exit code.
std::string outputOf(const std::string& program, const std::vector<std::string>& arguments) {
    StartedProgram started = startProgram(program, arguments, Streams::Piped);
    close(started.input);
    std::string output;
    char buffer[65536];
    for (ssize_t count; (count = read(started.output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(started.output);
    waitForExit(started.pid);
    return output;
}

// A binary PPM picture (P6, 8 bits a channel) as ImageMagick writes one.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::tuple<int, int, int>> pixels;
};

Picture parsePpm(const std::string& data) {
    std::istringstream in(data);
    std::string magic;
    Picture picture;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) return {};
    for (int i = 0; i < picture.width * picture.height; ++i) {
        int r = in.get();
        int g = in.get();
        int b = in.get();
        if (!in) return {};
        picture.pixels.emplace_back(r, g, b);
    }
    return picture;
}

// Columns of the upper half (where a box keeps its text, above its button) that hold a pixel
// other than the picture's most common colour, its background. A line of text spans many; an
// empty box of either kind spans none or fewer than its frame's width.
int inkedColumnsInUpperHalf(const Picture& picture) {
    std::map<std::tuple<int, int, int>, int> counts;
    for (const auto& pixel : picture.pixels) ++counts[pixel];
    auto background = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->second > background->second) background = it;
    }
    int columns = 0;
    for (int x = 0; x < picture.width; ++x) {
        bool inked = false;
        for (int y = 0; y < picture.height / 2; ++y) {
            inked = inked || picture.pixels[static_cast<std::size_t>(y * picture.width + x)] !=
                                 background->first;
        }
        columns += inked ? 1 : 0;
    }
    return columns;
}

class ErrorBoxTest : public ::testing::Test {
  protected:
    ErrorBoxTest() {
        becomeSubreaper();
        installProgram(POCKETLAUNCH_LAUNCHER, folder_.path(), "launcher");
    }

    ~ErrorBoxTest() override {
        for (pid_t pid : childProcesses()) killChild(pid);
    }

    // Starts a virtual screen with the given extra options and makes it our display.
    bool startScreen(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"-displayfd", "1",         "-screen", "0",
                                           "640x480x24", "-nolisten", "tcp"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        StartedProgram screen = startProgram(POCKETLAUNCH_XVFB, arguments, Streams::Piped);
        std::string display = readLine(screen.output);
        if (display.empty()) return false;
        setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }

    // The first top-level window with this title, waiting up to 20 seconds for one.
    static std::string findWindow(const std::string& title) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Searching by name misses titles set as UTF-8, so every window's title is asked for.
            std::istringstream windows(outputOf(POCKETLAUNCH_XDOTOOL, {"search", "--class", ""}));
            for (std::string window; windows >> window;) {
                if (outputOf(POCKETLAUNCH_XDOTOOL, {"getwindowname", window}) == title + "\n") {
                    return window;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    IsolatedSession session_;
    ScratchFolder folder_;
    ScratchFolder logs_;
};

TEST_F(ErrorBoxTest, FileNotFoundBoxIsShownWithItsTextAndClosedWithOk) {
    if (std::string(POCKETLAUNCH_XVFB).empty() || std::string(POCKETLAUNCH_XDOTOOL).empty() ||
        std::string(POCKETLAUNCH_IMPORT).empty()) {
        GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import (scripts/setup.sh)";
    }
    struct Case {
        const char* what;
        std::vector<std::string> screenOptions;
    };
    const Case cases[] = {
        {"SDL's dialog", {}},
        // Only the server's two built-in fonts: SDL's dialog finds none it asks for.
        {"a dialog program where SDL's cannot be shown", {"-fp", "built-ins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(startScreen(c.screenOptions));
        std::string errorFile = (logs_ / "stderr.txt").string();
        StartedProgram launcher =
            startProgram((folder_ / "launcher").string(), {}, Streams::Inherited, errorFile);

        std::string window = findWindow("file not found");
        ASSERT_FALSE(window.empty());
        Picture shot =
            parsePpm(outputOf(POCKETLAUNCH_IMPORT, {"-window", window, "-depth", "8", "ppm:-"}));
        ASSERT_GT(shot.width, 0);
        EXPECT_GE(inkedColumnsInUpperHalf(shot), 40);

        outputOf(POCKETLAUNCH_XDOTOOL, {"key", "--window", window, "Return"});
        std::optional<int> exitCode = waitForExit(launcher.pid, 20);
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_EQ(*exitCode, kExitGameFileMissing);
        EXPECT_EQ(readHostFile(errorFile),
                  "file not found: install.dat: No such file or directory\n");
        for (pid_t pid : childProcesses()) killChild(pid);
    }
}

}  // namespace
