// Runs the real launcher, copied into a temporary program folder, with process_probe as its game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

using namespace pocketlaunch::detail;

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

TEST_F(LauncherTest, GameFileWithoutContentIsReportedAtOnceAndNothingStarts) {
    const fs::path game = folder_ / "install.dat";
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}},
        {"empty", [](const fs::path& path) { std::ofstream(path).flush(); }},
        // Opening a FIFO for reading would wait for a writer that never comes.
        {"FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0700), 0); }},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game);
        c.make(game);
        StartedProgram launcher = startLauncher();
        std::optional<int> exitCode = waitForExit(launcher.pid, 20);
        ASSERT_TRUE(exitCode.has_value()) << processStatus(launcher.pid);
        EXPECT_EQ(*exitCode, kExitGameFileMissing);
        EXPECT_EQ(errors(), "file not found: install.dat\n");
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

}  // namespace
