// Processes start directly with posix_spawn: no shell sees the path or the command line.
#include <spawn.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hooks.h"
#include "narrow_bytes.h"
#include "platform/posix/system_path.h"
#include "platform/windows_ce.h"
#include "spawn_attributes.h"

extern char** environ;

using pocketlaunch::detail::isByteText;
using pocketlaunch::detail::kHandedDescriptor;
using pocketlaunch::detail::narrowBytes;
using pocketlaunch::detail::posixPath;

namespace {

struct ProcessHandle {
    pid_t pid;
};

// Live process and thread handles, so that CloseHandle refuses anything else.
std::vector<std::unique_ptr<ProcessHandle>> handles;

int descriptorForNextProcess = -1;

HANDLE newHandle(pid_t pid) {
    handles.push_back(std::make_unique<ProcessHandle>(ProcessHandle{pid}));
    return handles.back().get();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits a command line the way a Windows program's runtime does: blanks separate arguments,
// double quotes group, and backslashes escape a quote only when they stand right before one.
std::vector<std::string> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    const char* p = commandLine.c_str();
    for (;;) {
        while (isBlank(*p)) ++p;
        if (*p == 0) return arguments;
        std::string argument;
        bool quoted = false;
        while (*p != 0 && (quoted || !isBlank(*p))) {
            std::size_t backslashes = 0;
            for (; *p == '\\'; ++p) ++backslashes;
            if (*p == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument.push_back('"');
                } else {
                    quoted = !quoted;
                }
                ++p;
            } else if (backslashes > 0) {
                argument.append(backslashes, '\\');
            } else {
                argument.push_back(*p++);
            }
        }
        arguments.push_back(std::move(argument));
    }
}

}  // namespace

void pocketlaunch::detail::handToNextProcess(int descriptor) {
    descriptorForNextProcess = descriptor;
}

// The application name is required and taken as it stands (no search path); the command line
// holds only the arguments, as on CE. Without handle inheritance the child gets the standard
// streams and nothing else but a descriptor handed to it. A given environment block is not
// supported; creation flags and start-up information are not used. A failure leaves its reason
// in errno.
BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL inheritHandles, DWORD, void* environment,
                           LPCWSTR currentDirectory, LPSTARTUPINFOW,
                           PROCESS_INFORMATION* processInformation) {
    // A character that does not fit a byte would turn the path or an argument into another one.
    if (applicationName == nullptr || applicationName[0] == 0 || !isByteText(applicationName) ||
        !isByteText(commandLine) || !isByteText(currentDirectory) || environment != nullptr ||
        processInformation == nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    std::string path = posixPath(narrowBytes(applicationName).c_str());
    std::vector<std::string> arguments = splitCommandLine(narrowBytes(commandLine));
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto itself clears close-on-exec as well.
    int handed = std::exchange(descriptorForNextProcess, -1);
    if (handed >= 0) posix_spawn_file_actions_adddup2(&actions, handed, kHandedDescriptor);
    if (!inheritHandles) {
        posix_spawn_file_actions_addclosefrom_np(&actions, handed >= 0 ? kHandedDescriptor + 1 : 3);
    }
    std::string directory =
        currentDirectory != nullptr ? posixPath(narrowBytes(currentDirectory).c_str()) : "";
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // A session of its own, so that the game outlives us.
    posix_spawnattr_t attributes;
    pocketlaunch::detail::initialiseSpawnAttributes(attributes, POSIX_SPAWN_SETSID);

    // glibc reports a failed exec (missing file, not executable) as the result.
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return FALSE;
    }

    processInformation->hProcess = newHandle(pid);
    processInformation->hThread = newHandle(pid);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    // The main thread's id is the process id.
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

// Closing a handle leaves the process alone; it runs on.
BOOL WINAPI CloseHandle(HANDLE object) {
    auto found =
        std::find_if(handles.begin(), handles.end(),
                     [&](const std::unique_ptr<ProcessHandle>& h) { return h.get() == object; });
    if (found == handles.end()) return FALSE;
    handles.erase(found);
    return TRUE;
}
