// The launcher's "file not found" box as a user sees it: on a virtual X screen, found by its
// title, its text on the screen, closed with OK.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "launcher/win_main.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/support/emulator_limits.h"
#include "tests/support/programs.h"
#include "tests/support/screenshot.h"
#include "tests/support/tools.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace pocketlaunch::detail;

// Columns of the upper half (where a box keeps its text, above its button) that hold a pixel
// other than the picture's most common colour, its background. A line of text spans many; an
// empty box of either kind spans none or fewer than its frame's width.
int inkedColumnsInUpperHalf(const Pnm& picture) {
    auto pixel = [&](int x, int y) {
        const unsigned char* at = &picture.samples[3 * (std::size_t(y) * picture.width + x)];
        return std::make_tuple(at[0], at[1], at[2]);
    };
    std::map<std::tuple<unsigned char, unsigned char, unsigned char>, int> counts;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) ++counts[pixel(x, y)];
    }
    auto background = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->second > background->second) background = it;
    }
    int columns = 0;
    for (int x = 0; x < picture.width; ++x) {
        bool inked = false;
        for (int y = 0; y < picture.height / 2; ++y) {
            inked = inked || pixel(x, y) != background->first;
        }
        columns += inked ? 1 : 0;
    }
    return columns;
}

// What xdotool writes when it runs with these arguments.
std::string xdotool(const std::vector<std::string>& arguments) {
    return runProgram(findTool("xdotool"), arguments).output;
}

// The first top-level window with this title, waiting up to 20 seconds for one.
std::string findWindow(const std::string& title) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Searching by name misses titles set as UTF-8, so every window's title is asked for.
        std::istringstream windows(xdotool({"search", "--class", ""}));
        for (std::string window; windows >> window;) {
            if (xdotool({"getwindowname", window}) == title + "\n") return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

// Both kinds of box: SDL's, and a dialog program where SDL's cannot be shown (only the server's
// two built-in fonts, none of which SDL's dialog asks for).
struct BoxKind {
    const char* what;
    std::vector<std::string> screenOptions;
};
const BoxKind kBoxKinds[] = {
    {"SDL's dialog", {}},
    {"a dialog program where SDL's cannot be shown", {"-fp", "built-ins"}},
};

class ErrorBoxTest : public LauncherFixture {
  protected:
    // Runs check once for each kind of box, with a launcher started on a display of its own,
    // and ends whatever the launcher left running.
    void withEachKindOfBox(const std::function<void(const StartedProgram& launcher)>& check) {
        for (const BoxKind& c : kBoxKinds) {
            SCOPED_TRACE(c.what);
            {
                VirtualDisplay display("640x480x24", c.screenOptions);
                ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
                display.makeCurrent();
                check(startLauncher());
            }
            for (pid_t pid : childProcesses()) killChild(pid);
        }
    }
};

TEST_F(ErrorBoxTest, FileNotFoundBoxIsShownWithItsTextAndClosedWithOk) {
    if (const std::string why = toolsMissing({"Xvfb", "xdotool", "xwd"}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    withEachKindOfBox([&](const StartedProgram& launcher) {
        std::string window = findWindow("file not found");
        ASSERT_FALSE(window.empty());
        Pnm shot = screenshot(WindowBy::Id, window);
        ASSERT_GT(shot.width, 0);
        EXPECT_GE(inkedColumnsInUpperHalf(shot), 40);

        xdotool({"key", "--window", window, "Return"});
        std::optional<int> exitCode = waitForExit(launcher.pid, 20);
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_EQ(*exitCode, kExitGameFileMissing);
        EXPECT_EQ(errors(), "file not found: install.dat: No such file or directory\n");
    });
}

// Whatever shows the box must not keep the guard once the launcher is gone.
TEST_F(ErrorBoxTest, LauncherKilledWhileItsBoxShowsLeavesTheNextOneFree) {
    if (const std::string why = toolsMissing({"Xvfb", "xdotool"}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // The game each kind of box ends with is ended among the orphans this process adopts; one
    // left running would keep the next launcher out before it shows its box.
    if (const std::string why = orphanAdoptionMissing(); !why.empty()) GTEST_SKIP() << why;
    withEachKindOfBox([&](const StartedProgram& launcher) {
        ASSERT_FALSE(findWindow("file not found").empty());
        kill(launcher.pid, SIGKILL);
        ASSERT_TRUE(waitForExit(launcher.pid, 20).has_value());

        installProgram(POCKETLAUNCH_PROCESS_PROBE, folder_.path(), "install.dat");
        EXPECT_EQ(waitForExit(startLauncher().pid, 20), kExitSuccess);
        ProbeReport game = waitForProbeReport(folder_.path());
        EXPECT_GT(game.pid, 0);
        // The next kind of box starts without a game again.
        std::filesystem::remove(folder_ / "install.dat");
        std::filesystem::remove(folder_ / "probe_report.txt");
    });
}

}  // namespace
