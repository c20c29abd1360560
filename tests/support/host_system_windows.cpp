/*
 * Windows side of the host-system layer, written over Win32 and the C runtime's spawn calls. Under
 * Wine, symbolic links that Wine cannot make are made and removed on the host through
 * changeOnHost, and the link remembers which way it was made so that its destructor undoes it the
 * same way. Started programs are known by process handles, which the wait and kill calls close, so
 * each program can be waited for or killed once.
 */
#include <process.h>

#include "platform/windows_ce.h"
#include "tests/support/host_system.h"

namespace {

// Test paths are ASCII.
std::wstring wide(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

// Under Wine, runs a host command on the host path of path (start /unix does not wait for it),
// then waits until the name is there or gone as wanted. False elsewhere.
bool changeOnHost(const std::string& path, std::vector<const char*> command, bool wantThere) {
    using UnixName = char* (*)(const wchar_t*);
    // The lookup only succeeds under Wine; elsewhere the null result makes this return false.
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    char* hostPath = unixName(wide(path).c_str());
    std::vector<const char*> arguments{"start", "/wait", "/unix"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    arguments.push_back(hostPath);
    arguments.push_back(nullptr);
    intptr_t status = _spawnvp(_P_WAIT, "start.exe", arguments.data());
    HeapFree(GetProcessHeap(), 0, hostPath);
    // Polls for up to 200 rounds of 10 ms, about two seconds, and only when the command itself
    // ended with status 0.
    for (int wait = 0; status == 0 && wait < 200; ++wait) {
        bool there = GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
        if (there == wantThere) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

bool makeHardLink(const std::string& existing, const std::string& name) {
    return CreateHardLinkW(wide(name).c_str(), wide(existing).c_str(), nullptr) != 0;
}

unsigned linkCount(const std::string& path) {
    HANDLE file = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Zeroed first, so a file that cannot be opened gives a link count of 0.
    BY_HANDLE_FILE_INFORMATION info{};
    if (file != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(file, &info);
        CloseHandle(file);
    }
    return info.nNumberOfLinks;
}

bool isSymbolicLink(const std::string& path) {
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Wine 8 answers CreateSymbolicLinkW with success and makes nothing, and deletes a host link's
// target instead of the link: there the link is made and removed on the host, and Wine follows
// it as Windows follows its own.
SymbolicLink::SymbolicLink(const std::string& link, const std::string& target) : link_(link) {
    // The directory part of link, slash included: for "d/x.lnk" it is "d/", so a target "t.ini"
    // becomes "d/t.ini"; with no slash npos + 1 wraps to 0 and the folder is empty.
    std::string folder = link.substr(0, link.find_last_of("\\/") + 1);
    if (CreateSymbolicLinkW(wide(link).c_str(), wide(folder + target).c_str(), 0) &&
        isSymbolicLink(link)) {
        return;
    }
    // Read at once, before the host fallback's calls can overwrite the error.
    DWORD error = GetLastError();
    // The host's ln gets target as given, so it resolves relative to the link's own folder.
    removeOnHost_ = changeOnHost(link, {"/bin/ln", "-s", target.c_str()}, true);
    if (!removeOnHost_) {
        missing_ = "symbolic links cannot be made here (error " + std::to_string(error) + ")";
    }
}

SymbolicLink::~SymbolicLink() {
    if (removeOnHost_) {
        // Waits until the name is gone, so a test that checks right after does not still see it.
        changeOnHost(link_, {"/bin/rm"}, false);
    } else if (missing_.empty()) {
        DeleteFileW(wide(link_).c_str());
    }
}

struct WritingDenied::Rights {};

WritingDenied::WritingDenied(const std::string& path) : path_(path) {
    if (!SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY)) {
        missing_ = "the file cannot be made read-only";
    }
}

WritingDenied::~WritingDenied() {
    // Put back only when the attribute was set; the file's attributes return to
    // FILE_ATTRIBUTE_NORMAL.
    if (missing_.empty()) SetFileAttributesW(wide(path_).c_str(), FILE_ATTRIBUTE_NORMAL);
}

HostProgram startHostProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    // _spawnv returns -1 on failure, which is exactly the invalid HostProgram.
    return HostProgram{_spawnv(_P_NOWAIT, program.c_str(), argv.data())};
}

bool hostProgramRunning(HostProgram program) {
    // A zero timeout only polls: WAIT_TIMEOUT means the process has not ended yet.
    return program.valid() &&
           WaitForSingleObject(reinterpret_cast<HANDLE>(program.handle), 0) == WAIT_TIMEOUT;
}

int waitForHostProgram(HostProgram program) {
    if (!program.valid()) return -1;
    HANDLE process = reinterpret_cast<HANDLE>(program.handle);
    DWORD code = 0;
    bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                 GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return ended ? static_cast<int>(code) : -1;
}

void killHostProgram(HostProgram program) {
    if (!program.valid()) return;
    HANDLE process = reinterpret_cast<HANDLE>(program.handle);
    // Exit code 1; the wait that follows makes sure the process is gone before the handle is
    // closed.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}
