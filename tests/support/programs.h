// Helpers for tests that start programs: private folders, started programs, their output and
// their reports.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/host_files.h"

// Gives this process, and what it starts, a private runtime folder of its own (so window markers
// of parallel tests never meet) and no display (so no message box is shown).
class IsolatedSession {
  public:
    IsolatedSession();
    std::filesystem::path runtimeFolder() const { return runtime_.path(); }

  private:
    ScratchFolder runtime_;
};

// While it lives, this process blocks SIGUSR1 and ignores SIGUSR2, so a test can check that a
// program started meanwhile gets the default signal mask and dispositions all the same.
class NonDefaultSignals {
  public:
    NonDefaultSignals();
    ~NonDefaultSignals();
    NonDefaultSignals(const NonDefaultSignals&) = delete;
    NonDefaultSignals& operator=(const NonDefaultSignals&) = delete;

  private:
    sigset_t previousMask_;
    void (*previousUsr2_)(int);
};

struct StartedProgram {
    pid_t pid = -1;
    int input = -1;   // our end of its standard input, when asked for
    int output = -1;  // our end of its standard output, when asked for
};

// Whether a started program's standard input and output are pipes to us.
enum class Streams { Inherited, Piped };

// Starts path with arguments (argv[0] is path) and none of our descriptors but 0 to 2; its
// standard error goes to errorFile when one is given.
StartedProgram startProgram(const std::string& path, const std::vector<std::string>& arguments,
                            Streams streams = Streams::Inherited,
                            const std::string& errorFile = "");

// As startProgram, with errorDescriptor (one of ours) as the program's standard error.
StartedProgram startProgramWithError(const std::string& path,
                                     const std::vector<std::string>& arguments,
                                     int errorDescriptor);

// Runs body in a forked child of this process; body's result is the child's exit code.
pid_t startChild(const std::function<int()>& body);

// Waits for pid to end: its exit code, or 128 + the signal that ended it.
int waitForExit(pid_t pid);

// As waitForExit, but gives up after timeoutSeconds: nothing when pid is still running then.
std::optional<int> waitForExit(pid_t pid, double timeoutSeconds);

// What the system says of a running process: its state, signal masks and where it waits.
std::string processStatus(pid_t pid);

// Reads one line from fd (without the newline); empty at end of input.
std::string readLine(int fd);

// A program run to its end: what it wrote to standard output, and its exit code as waitForExit
// gives it (none when it ran past its time and was killed).
struct ProgramRun {
    std::optional<int> exitCode;
    std::string output;
};

// Runs path with arguments and its standard input closed; its standard error goes to
// errorFile when one is given. A program still running after timeoutSeconds is killed.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& errorFile = "", double timeoutSeconds = 30);

// The lines of a file, waiting up to timeoutSeconds for it to appear; none when it does not.
std::vector<std::string> waitForLines(const std::filesystem::path& file, double timeoutSeconds);

// What process_probe found when it started, from "probe_report.txt" in its folder.
struct ProbeReport {
    pid_t pid = -1;  // -1 when no report came
    pid_t sid = -1;
    std::vector<std::string> arguments;  // argv[0] first
    std::string blocked;                 // signal numbers, blank-separated; empty for none
    std::string ignored;
    std::vector<int> fds;
};
ProbeReport waitForProbeReport(const std::filesystem::path& folder, double timeoutSeconds = 20);

// Copies program into folder under name, executable.
void installProgram(const std::string& program, const std::filesystem::path& folder,
                    const std::string& name);

// Orphans of the programs we start become our children, so the tests can see and reap them.
void becomeSubreaper();

// Our child processes right now.
std::vector<pid_t> childProcesses();

// True while pid is a live child of ours (not yet ended).
bool childRunning(pid_t pid);

// Ends a child with SIGKILL and reaps it.
void killChild(pid_t pid);
