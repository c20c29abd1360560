/*
 * Tests CreateProcessW by starting copies of process_probe and reading back its report of
 * arguments, session, signal masks and open descriptors. The fixture calls becomeSubreaper when it
 * is built and kills every pid from childProcesses when it ends. startProbe installs a fresh copy
 * in its own scratch folder for each start and keeps that folder until the fixture ends. Paths go
 * in the CE form with backslashes, and command lines are split by Windows rules. A failed start
 * must leave the PROCESS_INFORMATION handles null and no child behind.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/windows_ce.h"
#include "tests/support/emulator_limits.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace {

// The CE form of a path: backslashes for slashes.
std::u16string cePath(const fs::path& path) {
    std::u16string wide;
    // Widened byte for byte: a UTF-8 byte such as 0xC3 becomes the unit U+00C3, not part of a
    // decoded character.
    for (unsigned char c : path.string()) wide.push_back(c == '/' ? u'\\' : c);
    return wide;
}

BOOL startProcess(const std::u16string& path, const char16_t* commandLine, BOOL inheritHandles,
                  PROCESS_INFORMATION& info) {
    // CreateProcessW takes a writable command line, so a copy is passed; a null commandLine stays
    // null, so the null and empty cases both reach the call as given.
    std::u16string line = commandLine != nullptr ? commandLine : u"";
    return CreateProcessW(path.c_str(), commandLine != nullptr ? line.data() : nullptr, nullptr,
                          nullptr, inheritHandles, 0, nullptr, nullptr, nullptr, &info);
}

// Our descriptors that a started program would inherit: those without close-on-exec.
std::vector<int> inheritableFds() {
    std::vector<int> fds;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename().string());
        int flags = fcntl(fd, F_GETFD);
        // Flags below zero mean the descriptor is no longer open, so it is left out.
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.push_back(fd);
    }
    std::sort(fds.begin(), fds.end());
    return fds;
}

class ProcessTest : public ::testing::Test {
  protected:
    ProcessTest() { becomeSubreaper(); }
    ~ProcessTest() override {
        for (pid_t pid : childProcesses()) killChild(pid);
    }

    // Starts a fresh copy of process_probe and waits for its report.
    ProbeReport startProbe(const char16_t* commandLine, BOOL inheritHandles = FALSE) {
        auto folder = std::make_unique<ScratchFolder>();
        installProgram(POCKETLAUNCH_PROCESS_PROBE, folder->path(), "game");
        PROCESS_INFORMATION info = {};
        // On a failed start an empty report comes back, so the callers' checks on its arguments
        // fail instead of reading a report that never came.
        if (!startProcess(cePath(*folder / "game"), commandLine, inheritHandles, info)) return {};
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        ProbeReport report = waitForProbeReport(folder->path());
        // Kept until the fixture ends, because the probe keeps running from this folder.
        folders_.push_back(std::move(folder));
        return report;
    }

    IsolatedSession session_;
    std::vector<std::unique_ptr<ScratchFolder>> folders_;
};

TEST_F(ProcessTest, StartsTheProgramInItsOwnSessionWithDefaultSignals) {
    ScratchFolder folder;
    installProgram(POCKETLAUNCH_PROCESS_PROBE, folder.path(), "game");
    PROCESS_INFORMATION info = {};
    BOOL started = FALSE;
    {
        const NonDefaultSignals signals;
        started = startProcess(cePath(folder / "game"), u"-launched", FALSE, info);
    }
    ASSERT_TRUE(started);

    ProbeReport report = waitForProbeReport(folder.path());
    EXPECT_EQ(report.arguments,
              (std::vector<std::string>{(folder / "game").string(), "-launched"}));
    // A session ID equal to the pid means the program leads a new session of its own.
    EXPECT_EQ(report.sid, report.pid);
    EXPECT_EQ(report.blocked, "");
    EXPECT_EQ(report.ignored, "");
    EXPECT_EQ(info.dwProcessId, static_cast<DWORD>(report.pid));
    ASSERT_NE(info.hProcess, nullptr);
    ASSERT_NE(info.hThread, nullptr);
    EXPECT_NE(info.hProcess, info.hThread);

    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    // The handle is already closed, so closing it a second time fails.
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_TRUE(childRunning(report.pid));  // closing the handles leaves the program alone
}

TEST_F(ProcessTest, SplitsTheCommandLineAsAWindowsProgramWould) {
    struct Case {
        const char16_t* commandLine;
        std::vector<std::string> arguments;
    };
    // Windows rules: 2n backslashes before a quote give n backslashes and the quote toggles
    // quoting, 2n+1 give n and a literal quote, and backslashes elsewhere stay. For example, \\"x
    // y" gives \x y. Shell characters pass untouched.
    const Case cases[] = {
        {nullptr, {}},
        {u"", {}},
        {u"  one\ttwo  ", {"one", "two"}},
        {u"\"two words\" \"\" a\"b c\"d", {"two words", "", "ab cd"}},
        {u"back\\\\slash \\\"quote\\\" \\\\\"x y\"", {"back\\\\slash", "\"quote\"", "\\x y"}},
        {u"$(id) `id`;|&>*", {"$(id)", "`id`;|&>*"}},
        {u"caf\u00e9", {"caf\xe9"}},
    };
    for (const Case& c : cases) {
        ProbeReport report = startProbe(c.commandLine);
        ASSERT_FALSE(report.arguments.empty());
        // The first argument is the program's own path, so only the rest is compared.
        EXPECT_EQ(std::vector<std::string>(report.arguments.begin() + 1, report.arguments.end()),
                  c.arguments);
    }
}

TEST_F(ProcessTest, FailsForWhatCannotBeStarted) {
    if (const std::string why = failedStartReportMissing(); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder folder;
    installProgram(POCKETLAUNCH_PROCESS_PROBE, folder.path(), "game");
    // Owner read and write only: the file exists but cannot be executed.
    fs::permissions(folder / "game", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(folder / "folder");
    installProgram(POCKETLAUNCH_PROCESS_PROBE, folder.path(), "runnable");
    struct Case {
        std::u16string path;
        const char16_t* commandLine;
    };
    // Each case must fail, from a missing, non-executable or folder path, an empty path, and units
    // above 0xFF that cannot be narrowed to one byte.
    const Case cases[] = {
        {cePath(folder / "missing"), u"-launched"},
        {cePath(folder / "game"), u"-launched"},  // not executable
        {cePath(folder / "folder"), u"-launched"},
        {u"", u"-launched"},
        // Characters beyond a byte would be cut into another path or other arguments: U+0100
        // would end the name after "runnable", U+0122 would become a quote.
        {cePath(folder / "runnable") + u"\u0100", u"-launched"},
        {cePath(folder / "runnable"), u"a\u0122b c\u0122"},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION info = {};
        EXPECT_FALSE(startProcess(c.path, c.commandLine, FALSE, info));
        EXPECT_EQ(info.hProcess, nullptr);
        EXPECT_EQ(info.hThread, nullptr);
    }
    // No failed case may leave a child behind.
    EXPECT_TRUE(childProcesses().empty());
}

TEST_F(ProcessTest, OnlyInheritableDescriptorsReachTheProgram) {
    // Taken before the file, window and plain descriptor are opened, so inherited lists the test's
    // earlier descriptors plus plain alone; the file and window descriptors must therefore be
    // close-on-exec.
    std::vector<int> before = inheritableFds();
    ScratchFolder folder;
    std::FILE* file =
        pocketlaunch::detail::openPlatformFile((folder / "settings.ini").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpszClassName = u"game";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"game", u"game", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int plain = open((folder / "plain").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(plain, 0);

    std::vector<int> inherited = before;
    inherited.push_back(plain);
    std::sort(inherited.begin(), inherited.end());
    EXPECT_EQ(startProbe(u"", TRUE).fds, inherited);
    // Without inheritance only the three standard streams reach the program.
    EXPECT_EQ(startProbe(u"", FALSE).fds, (std::vector<int>{0, 1, 2}));

    close(plain);
    DestroyWindow(window);
    UnregisterClassW(u"game", nullptr);
    std::fclose(file);
}

}  // namespace
