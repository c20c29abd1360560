// Runs the demo game from a program folder, as the launcher starts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace {

// On a display the demo needs SDL2; where SDL2 is not installed it says what to install and ends
// at once with a failure.
TEST(DemoTest, WithoutSdl2OnADisplayItSaysWhatToInstallAndFails) {
    IsolatedSession session;
    ScratchFolder folder;
    installProgram(POCKETLAUNCH_DEMO, folder.path(), "install.dat");
    fs::copy_file(POCKETLAUNCH_DEMO_PICTURE, fs::path(folder.path()) / "picture.jpg");
    std::string errors = folder.path() + "/errors.txt";

    // No server answers there: SDL2 is looked for before any display is reached.
    setenv("DISPLAY", ":9999", 1);
    setenv("LD_PRELOAD", POCKETLAUNCH_WITHOUT_SDL, 1);
    // A sanitizer's runtime would want to come first in the preload list.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string options =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    StartedProgram demo =
        startProgram(folder.path() + "/install.dat", {}, Streams::Inherited, errors);
    unsetenv("LD_PRELOAD");
    ASSERT_GT(demo.pid, 0);

    EXPECT_EQ(waitForExit(demo.pid, 20), 1);
    std::string said = readHostFile(errors);
    EXPECT_THAT(said, ::testing::HasSubstr("SDL2 cannot be loaded"));
    EXPECT_THAT(said, ::testing::HasSubstr("libsdl2-2.0-0"));
}

}  // namespace
