// Runs the real launcher, copied into a temporary program folder, with process_probe as its game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/win_main.h"
#include "platform/windows_ce.h"
#include "test_programs.h"
#include "tests/support/emulator_limits.h"

namespace fs = std::filesystem;

namespace {

bool launcherWindowExists() {
    return FindWindowW(u"game", u"game") != nullptr;
}

class LauncherTest : public ::testing::Test {
  protected:
    LauncherTest() {
        becomeSubreaper();
        installProgram(POCKETLAUNCH_LAUNCHER, folder_.path(), "launcher");
    }

    ~LauncherTest() override {
        for (pid_t pid : childProcesses()) killChild(pid);
    }

    void installGame() {
        installProgram(POCKETLAUNCH_PROCESS_PROBE, folder_.path(), "install.dat");
    }

    StartedProgram startLauncher(const std::vector<std::string>& arguments = {}) {
        return startProgram((folder_ / "launcher").string(), arguments, Streams::inherited,
                            errorFile().string());
    }

    // The launcher's exit code; what it wrote to standard error is in errors().
    int runLauncher(const std::vector<std::string>& arguments = {}) {
        return waitForExit(startLauncher(arguments).pid);
    }

    std::string errors() const { return readHostFile(errorFile()); }
    fs::path errorFile() const { return logs_ / "stderr.txt"; }

    IsolatedSession session_;
    ScratchFolder folder_;
    ScratchFolder logs_;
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
        EXPECT_FALSE(launcherWindowExists());

        ProbeReport game = waitForProbeReport(folder_.path());
        ASSERT_GT(game.pid, 0);
        EXPECT_TRUE(childRunning(game.pid));  // handed to us when the launcher ended
        EXPECT_EQ(game.arguments,
                  (std::vector<std::string>{(folder_ / "install.dat").string(), "-launched"}));
        EXPECT_EQ(game.sid, game.pid);
        EXPECT_EQ(game.blocked, "");
        EXPECT_EQ(game.ignored, "");
        EXPECT_EQ(game.fds, (std::vector<int>{0, 1, 2}));
        killChild(game.pid);
        fs::remove(folder_ / "probe_report.txt");
    }
}

TEST_F(LauncherTest, MissingOrEmptyGameFileIsReportedAndNothingStarts) {
    for (bool empty : {false, true}) {
        if (empty) std::ofstream(folder_ / "install.dat").flush();
        EXPECT_EQ(runLauncher(), kExitGameFileMissing);
        EXPECT_EQ(errors(), "file not found: install.dat\n");
        EXPECT_TRUE(childProcesses().empty());
        EXPECT_FALSE(launcherWindowExists());
    }
}

TEST_F(LauncherTest, GameThatCannotBeStartedIsReported) {
    if (const std::string why = failedStartReportMissing(); !why.empty()) GTEST_SKIP() << why;
    installGame();
    fs::permissions(folder_ / "install.dat", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(runLauncher(), kExitStartFailed);
    EXPECT_EQ(errors(), "CreateProcess: install.dat\n");
    EXPECT_TRUE(childProcesses().empty());

    // A shell would run these lines; the launcher starts no shell.
    std::ofstream(folder_ / "install.dat") << "touch shell_ran\n";
    fs::permissions(folder_ / "install.dat", fs::perms::owner_all);
    EXPECT_EQ(runLauncher(), kExitStartFailed);
    EXPECT_EQ(errors(), "CreateProcess: install.dat\n");
    EXPECT_FALSE(fs::exists(folder_ / "shell_ran"));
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
        startProgram((folder / "launcher").string(), {}, Streams::inherited, errorFile().string());
    EXPECT_EQ(waitForExit(launcher.pid), kExitGameFileMissing);
    EXPECT_EQ(errors(), "file not found: install.dat\n");
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_FALSE(fs::exists(decoy / "probe_report.txt"));
}

TEST_F(LauncherTest, EndsAtOnceWhileAnotherHoldsTheWindow) {
    installGame();
    StartedProgram holder =
        startProgram(POCKETLAUNCH_WINDOW_TOOL, {"hold", "game", "game"}, Streams::piped);
    ASSERT_EQ(readLine(holder.output), "ready");

    EXPECT_EQ(runLauncher(), kExitSuccess);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(childProcesses(), std::vector<pid_t>{holder.pid});
    EXPECT_FALSE(fs::exists(folder_ / "probe_report.txt"));
    EXPECT_TRUE(launcherWindowExists());
}

TEST_F(LauncherTest, FaultEndsTheRunWithTheCrashExitCode) {
    // Opening a pipe that has no writer blocks, which holds the launcher still for the fault.
    ASSERT_EQ(mkfifo((folder_ / "install.dat").c_str(), 0700), 0);
    StartedProgram launcher = startLauncher();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!launcherWindowExists() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(launcherWindowExists());

    kill(launcher.pid, SIGSEGV);
    std::optional<int> exitCode = waitForExit(launcher.pid, 60);
    ASSERT_TRUE(exitCode.has_value()) << processStatus(launcher.pid);
    EXPECT_EQ(*exitCode, kExitCrashed);
    EXPECT_FALSE(launcherWindowExists());
    EXPECT_TRUE(childProcesses().empty());
}

}  // namespace
