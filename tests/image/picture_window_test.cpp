// Photographs the picture window on a virtual X display and compares it with the reference.
#include "demo/picture_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/windows_ce.h"
#include "tests/image/image_test_support.h"
#include "tests/support/programs.h"
#include "tests/support/screenshot.h"
#include "tests/support/tools.h"
#include "tests/support/virtual_display.h"

namespace {

// One virtual display serves the whole suite. Each test is skipped when Xvfb or xwd is absent, and
// fails when the display never started.
class PictureWindow : public ::testing::Test {
  protected:
    // One virtual display for the suite.
    static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        if (const std::string why = toolsMissing({"Xvfb", "xwd"}); !why.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        display->makeCurrent();
    }

    // Unsetting DISPLAY keeps a later test from inheriting the virtual display that makeCurrent
    // chose.
    void TearDown() override { unsetenv("DISPLAY"); }

    static std::unique_ptr<VirtualDisplay> display;
    // The windows' markers, and the look-ups, stay in a runtime folder of this test's own.
    IsolatedSession session_;
};

std::unique_ptr<VirtualDisplay> PictureWindow::display;

struct Shown {
    const char* picture;
    const char* reference;
};

// Each picture is copied beside the program and shown by a child process under its own name as
// title. That window is photographed until it matches the reference decode, the child ends, or 20
// seconds pass.
TEST_F(PictureWindow, ShowsThePictureAsItsReferenceDecode) {
    const Shown cases[] = {{"tga/tga24_bl_raw.tga", "tga/tga24_bl_raw.ppm"},
                           {"jpeg/jpeg_rgb420_q85.jpg", "jpeg/jpeg_rgb420_q85.ppm"}};
    for (const Shown& shown : cases) {
        std::string source(shown.picture);
        // Only the extension is kept, so "jpeg/jpeg_rgb420_q85.jpg" is placed as
        // window_picture.jpg.
        std::string name = "window_picture" + source.substr(source.rfind('.'));
        std::string placed = executableFolder() + "/" + name;
        writeBytes(placed, readBytes(testDataPath(shown.picture)));
        Pnm expected = readPnm(testDataPath(shown.reference));

        pid_t window = startChild([&] {
            auto result = showPictureWindow(name.c_str(), 30, name.c_str());
            return result == PictureWindowResult::Shown ? 0 : 3;
        });
        ASSERT_GT(window, 0);
        // The window appears and is drawn a moment after the process starts.
        Pnm shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool ended = false;
        while (std::chrono::steady_clock::now() < deadline) {
            // A child that has already ended holds no window, so polling stops and the failure is
            // reported below.
            ended = !childRunning(window);
            if (ended) break;
            shot = screenshot(WindowBy::Title, name);
            // On a match the loop stops with the matching shot. Otherwise the last shot taken is
            // what the checks below compare.
            if (shot.samples == expected.samples) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Only a child still running is signalled; waitForExit reaps it either way.
        if (!ended) kill(window, SIGTERM);
        waitForExit(window);
        EXPECT_FALSE(ended) << shown.picture << ": the window process ended without a window";
        std::remove(placed.c_str());

        EXPECT_EQ(shot.width, expected.width) << shown.picture;
        EXPECT_EQ(shot.height, expected.height) << shown.picture;
        // The first differing sample goes into the failure message. With unequal lengths, mismatch
        // stops at the end of the shorter array.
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
    // This is checked before the child starts, so any window found afterwards is the child's own.
    EXPECT_EQ(FindWindowW(u"game", u"game"), nullptr);
    pid_t window = startChild([] {
        auto result = showPictureWindow("named_window.tga", 30, "game");
        return result == PictureWindowResult::Shown ? 0 : 3;
    });
    ASSERT_GT(window, 0);
    bool found = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        found = FindWindowW(u"game", u"game") != nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(found);
    // The window's title is the one passed in, not the file name.
    EXPECT_EQ(FindWindowW(u"game", u"named_window.tga"), nullptr);
    // The child keeps its window until signalled, so it is stopped here whether or not the window
    // was found.
    kill(window, SIGTERM);
    waitForExit(window);
    std::remove(placed.c_str());
}

}  // namespace
