/*
 * POSIX side of the host-system layer, written over plain system calls and the process helpers in
 * programs.h. Links and modes change on the file itself, started programs are known by their pid,
 * and WritingDenied first drops this process's overriding rights and then checks that writing
 * really is refused.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/host_system.h"
#include "tests/support/owner_rights.h"
#include "tests/support/programs.h"

bool makeHardLink(const std::string& existing, const std::string& name) {
    return link(existing.c_str(), name.c_str()) == 0;
}

unsigned linkCount(const std::string& path) {
    struct stat info;
    // A failed stat gives 0, which callers read as "cannot be read".
    return stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_nlink) : 0;
}

bool isSymbolicLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

SymbolicLink::SymbolicLink(const std::string& link, const std::string& target) : link_(link) {
    if (symlink(target.c_str(), link.c_str()) != 0) missing_ = "no symbolic link can be made here";
}

SymbolicLink::~SymbolicLink() {
    if (missing_.empty()) unlink(link_.c_str());
}

// Root writes whatever the mode bits say: its overriding rights go while writing is denied.
struct WritingDenied::Rights {
    OwnerRightsOnly ownerRights;
    mode_t mode = 0;
};

WritingDenied::WritingDenied(const std::string& path)
    : path_(path), rights_(std::make_unique<Rights>()) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || chmod(path.c_str(), 0444) != 0) {
        missing_ = "the file's mode cannot be changed";
        return;
    }
    // Kept only on success; it stays 0 after an early return, so the destructor then puts nothing
    // back.
    rights_->mode = info.st_mode & 07777;
    missing_ = refusalMissing(Access::Write, path);
}

WritingDenied::~WritingDenied() {
    if (rights_->mode != 0) chmod(path_.c_str(), rights_->mode);
}

HostProgram startHostProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
    pid_t pid = startProgram(program, arguments).pid;
    return HostProgram{pid > 0 ? pid : -1};
}

bool hostProgramRunning(HostProgram program) {
    return program.valid() && childRunning(static_cast<pid_t>(program.handle));
}

int waitForHostProgram(HostProgram program) {
    if (!program.valid()) return -1;
    int code = waitForExit(static_cast<pid_t>(program.handle));
    // Codes of 128 and above are reported as -1, the header's answer for a killed program.
    return code >= 128 ? -1 : code;
}

void killHostProgram(HostProgram program) {
    if (program.valid()) killChild(static_cast<pid_t>(program.handle));
}
