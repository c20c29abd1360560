// What the tests that run on every platform ask of the host system: hard and symbolic links,
// files that may not be written, programs started and killed. One implementation per platform
// (host_system_posix.cpp, host_system_windows.cpp); paths are host paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Gives the file at existing a second name, link. False when it could not.
bool makeHardLink(const std::string& existing, const std::string& link);

// How many names the file at path has; 0 when that cannot be read.
unsigned linkCount(const std::string& path);

// Whether path itself is a symbolic link (as this process's file calls see it).
bool isSymbolicLink(const std::string& path);

// A symbolic link at link to target, a file name in the link's folder; removed again at the end.
class SymbolicLink {
  public:
    SymbolicLink(const std::string& link, const std::string& target);
    ~SymbolicLink();
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    // "" when the link was made; else why a test that needs it cannot run here.
    const std::string& missing() const { return missing_; }

  private:
    std::string link_;
    std::string missing_;
    bool removeOnHost_ = false;
};

// While it lives, this process may not write the file at path (it may still read it); writing
// is allowed again at the end.
class WritingDenied {
  public:
    explicit WritingDenied(const std::string& path);
    ~WritingDenied();
    WritingDenied(const WritingDenied&) = delete;
    WritingDenied& operator=(const WritingDenied&) = delete;
    // "" when writing really is refused; else why a test that needs it cannot run here.
    const std::string& missing() const { return missing_; }

  private:
    struct Rights;
    std::string path_;
    std::string missing_;
    std::unique_ptr<Rights> rights_;
};

// A program started with startHostProgram; invalid when it could not be started.
struct HostProgram {
    std::intptr_t handle = -1;
    bool valid() const { return handle != -1; }
};

// Starts program with arguments (argv[0] is program); it inherits our standard streams.
HostProgram startHostProgram(const std::string& program, const std::vector<std::string>& arguments);

// True while the program has not ended.
bool hostProgramRunning(HostProgram program);

// Waits for the program to end; its exit code (-1 when it was killed or cannot be waited for).
int waitForHostProgram(HostProgram program);

// Ends the program at once, wherever it is, and waits until it has ended.
void killHostProgram(HostProgram program);
