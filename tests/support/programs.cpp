/*
 * Starts, watches and ends child programs for tests. start builds posix_spawn file actions behind
 * both startProgram and startProgramWithError: optional pipes, standard error to a file or a
 * descriptor, and every other descriptor closed. runProgram builds on it to collect output under a
 * deadline, while the waitForExit pair, childRunning and killChild reap what was started. Other
 * helpers read /proc and poll for report files. Some change process-wide state: IsolatedSession
 * sets the environment, becomeSubreaper sets subreaper mode, and NonDefaultSignals holds the
 * signal mask and SIGUSR2 disposition.
 */
#include "tests/support/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Spawned programs get the current environment unchanged, so setenv calls such as
// IsolatedSession's reach them.
extern char** environ;

namespace fs = std::filesystem;

IsolatedSession::IsolatedSession() {
    // Overwrites any inherited value; the folder lives as long as runtime_.
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

namespace {

StartedProgram start(const std::string& path, const std::vector<std::string>& arguments,
                     Streams streams, const std::string& errorFile, int errorDescriptor) {
    StartedProgram program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (streams == Streams::Piped) {
        // O_CLOEXEC keeps our ends out of the child; dup2 gives the child's copies on 0 and 1
        // without that flag.
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) std::abort();
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    }
    if (!errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (errorDescriptor >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errorDescriptor, STDERR_FILENO);
    }
    // File actions run in the order added, so this runs after the dup2 and open actions and leaves
    // only 0 to 2 open in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // argv needs mutable char pointers, so the arguments are copied and the copies kept alive
    // until posix_spawn returns.
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // On failure pid is -1, yet pipes are still handed back and the child's ends closed below.
    if (posix_spawn(&program.pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        program.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (streams == Streams::Piped) {
        // Dropping our copies of the child's ends lets a reader see end of file once the child
        // side closes.
        close(toChild[0]);
        close(fromChild[1]);
        program.input = toChild[1];
        program.output = fromChild[0];
    }
    return program;
}

}  // namespace

StartedProgram startProgram(const std::string& path, const std::vector<std::string>& arguments,
                            Streams streams, const std::string& errorFile) {
    return start(path, arguments, streams, errorFile, -1);
}

StartedProgram startProgramWithError(const std::string& path,
                                     const std::vector<std::string>& arguments,
                                     int errorDescriptor) {
    return start(path, arguments, Streams::Inherited, "", errorDescriptor);
}

pid_t startChild(const std::function<int()>& body) {
    pid_t child = fork();
    // _exit skips atexit handlers and stdio flushing copied from the parent, so the child ends
    // with body's result alone.
    if (child == 0) _exit(body());
    return child;
}

int waitForExit(pid_t pid) {
    int status = 0;
    // Retries when a signal interrupts the wait; any other failure, such as no such child, gives
    // -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> waitForExit(pid_t pid, double timeoutSeconds) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Polls every 5 ms without reaping, so the final waitForExit still finds the child and
    // collects its status.
    while (childRunning(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return waitForExit(pid);
}

std::string processStatus(pid_t pid) {
    fs::path process = fs::path("/proc") / std::to_string(pid);
    std::string status;
    std::ifstream in(process / "status");
    for (std::string line; std::getline(in, line);) {
        // Keeps only the State, Sig... and ShdPnd lines of /proc/<pid>/status.
        if (line.starts_with("State") || line.starts_with("Sig") || line.starts_with("ShdPnd")) {
            status += line + "\n";
        }
    }
    return status + "wchan: " + readHostFile(process / "wchan") + "\n";
}

std::string readLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& errorFile, double timeoutSeconds) {
    ProgramRun run;
    StartedProgram program = startProgram(path, arguments, Streams::Piped, errorFile);
    // Closing our end at once gives the program end of file on standard input.
    close(program.input);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool late = false;
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{program.output, POLLIN, 0};
        // With no time left, poll is not called and 0 stands in for a timeout, so the loop marks
        // the run late.
        int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            late = true;
            break;
        }
        ssize_t count = read(program.output, buffer, sizeof buffer);
        // End of file or a read error ends collection.
        if (count <= 0) break;
        run.output.append(buffer, static_cast<std::size_t>(count));
    }
    close(program.output);
    if (program.pid < 0) return run;
    // Only a late program is killed; it is still reaped so no zombie remains, but exitCode stays
    // empty.
    if (late) kill(program.pid, SIGKILL);
    int exitCode = waitForExit(program.pid);
    if (!late) run.exitCode = exitCode;
    return run;
}

std::vector<std::string> waitForLines(const fs::path& file, double timeoutSeconds) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Waits only for the file to exist, not for it to be complete; a file still absent at the
    // deadline yields no lines.
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ProbeReport waitForProbeReport(const fs::path& folder, double timeoutSeconds) {
    ProbeReport report;
    // Each line is a key, then the rest after white space; "fds 0 1 2" adds 0, 1 and 2 to fds.
    for (const std::string& line : waitForLines(folder / "probe_report.txt", timeoutSeconds)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        std::string rest;
        std::getline(fields >> std::ws, rest);
        // stoi throws when pid or sid is not a number.
        if (key == "pid") report.pid = std::stoi(rest);
        if (key == "sid") report.sid = std::stoi(rest);
        // Drops the rest up to and including its first space; with no space, find gives npos, npos
        // + 1 wraps to 0, and the whole rest is kept.
        if (key == "arg") report.arguments.push_back(rest.substr(rest.find(' ') + 1));
        if (key == "blocked") report.blocked = rest;
        if (key == "ignored") report.ignored = rest;
        if (key == "fds") {
            std::istringstream numbers(rest);
            for (int fd; numbers >> fd;) report.fds.push_back(fd);
        }
    }
    return report;
}

void installProgram(const std::string& program, const fs::path& folder, const std::string& name) {
    // A second install under the same name replaces the first; owner_all replaces the copied mode
    // with owner read, write and execute only.
    fs::copy_file(program, folder / name, fs::copy_options::overwrite_existing);
    fs::permissions(folder / name, fs::perms::owner_all);
}

void becomeSubreaper() {
    // Orphaned descendants are reparented to this process, so childProcesses and waitForExit can
    // reach them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    // Each thread lists its own children, so every task is read and the lists are joined.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "children");
        for (pid_t pid; in >> pid;) children.push_back(pid);
    }
    return children;
}

bool childRunning(pid_t pid) {
    siginfo_t info = {};
    // WNOHANG returns at once and WNOWAIT leaves the child unreaped; si_pid stays 0 while it has
    // not exited, and an error counts as not running.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void killChild(pid_t pid) {
    kill(pid, SIGKILL);
    waitForExit(pid);
}

NonDefaultSignals::NonDefaultSignals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // previousMask_ keeps the whole old mask, so the destructor restores it exactly, even when
    // SIGUSR1 was blocked already.
    sigprocmask(SIG_BLOCK, &blocked, &previousMask_);
    previousUsr2_ = signal(SIGUSR2, SIG_IGN);
}

NonDefaultSignals::~NonDefaultSignals() {
    // Puts back both the mask and the SIGUSR2 handler saved by the constructor.
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    signal(SIGUSR2, previousUsr2_);
}
