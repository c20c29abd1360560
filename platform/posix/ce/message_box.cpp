// Message boxes: a line on standard error always, and a modal dialog when there is a display:
// SDL2's, or when that cannot be shown (an X server without the fonts it asks for, say), the
// first desktop dialog program that can show one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_wait.h"
#include "hooks.h"
#include "narrow_bytes.h"
#include "platform/display_named.h"
#include "platform/posix/standard_error.h"
#include "platform/run_time_library.h"
#include "platform/windows_ce.h"
#include "spawn_attributes.h"

extern char** environ;

namespace {

using ShowSimpleMessageBox = int (*)(std::uint32_t flags, const char* title, const char* message,
                                     void* window);

// SDL2 is loaded on the first box, not at start: a program that shows none never pays for it.
ShowSimpleMessageBox loadDialog() {
    static ShowSimpleMessageBox show = [] {
        using pocketlaunch::detail::bindFunction;
        void* library = pocketlaunch::detail::loadLibrary(pocketlaunch::detail::kSdl2Library);
        ShowSimpleMessageBox found = nullptr;
        return library != nullptr && bindFunction(library, "SDL_ShowSimpleMessageBox", found)
                   ? found
                   : nullptr;
    }();
    return show;
}

bool showSdlDialog(const std::string& caption, const std::string& text) {
    ShowSimpleMessageBox show = loadDialog();
    return show != nullptr && show(0, caption.c_str(), text.c_str(), nullptr) == 0;
}

// A dialog program from the search path, started without a shell (texts are whole arguments) and
// waited for; input, when given, is its standard input. True when it ran and ended with 0, which
// each of them gives for the OK button.
bool runDialogProgram(std::vector<std::string> arguments, const std::string& input = "") {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int inputPipe[2] = {-1, -1};
    if (!input.empty() && pipe2(inputPipe, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputPipe[0] >= 0) posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    // Their own complaints (a missing font, say) are not the box's text.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    pocketlaunch::detail::initialiseSpawnAttributes(attributes, 0);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (inputPipe[0] >= 0) {
        close(inputPipe[0]);
        if (error == 0) pocketlaunch::detail::writeWithoutSigpipe(inputPipe[1], input);
        close(inputPipe[1]);
    }
    if (error != 0) return false;
    int status = 0;
    if (!pocketlaunch::detail::waitForChild(pid, &status)) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool showAnyDialog(const std::string& caption, const std::string& text) {
    return showSdlDialog(caption, text) ||
           runDialogProgram(
               {"zenity", "--info", "--no-markup", "--title", caption, "--text", text}) ||
           runDialogProgram({"kdialog", "--title", caption, "--msgbox", text}) ||
           // xmessage would take a text that looks like one of its options for one: it reads the
           // text from its input instead.
           runDialogProgram({"xmessage", "-title", caption, "-buttons", "OK:0", "-default", "OK",
                             "-center", "-file", "-"},
                            text);
}

// Ends the box's process group: what shows the box goes with whoever asked for it.
void endBoxGroup(int) {
    kill(0, SIGKILL);
}

// Shown from a child of ours that keeps only the standard streams, in a process group of its own
// that ends when we do: SDL shows its dialog from a forked process of its own, which would
// otherwise hold our descriptors (a window's marker among them) for as long as the box shows,
// even after we have been killed. Returns when the box has been closed (or none could be shown).
void showDialog(const std::string& caption, const std::string& text) {
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        closefrom(3);
        setpgid(0, 0);
        std::signal(SIGTERM, endBoxGroup);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(0);
        showAnyDialog(caption, text);
        _exit(0);
    }
    pocketlaunch::detail::waitForChild(pid);
}

}  // namespace

// Every box also goes to standard error, so that it is seen with no display at all, with the
// reason given for it. Only the OK button is offered, whatever the type asks for.
int WINAPI MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    using pocketlaunch::detail::narrowBytes;
    std::string narrowText = narrowBytes(text);
    std::string narrowCaption = narrowBytes(caption);
    std::string reason = pocketlaunch::detail::takeNextBoxReason();
    pocketlaunch::detail::writeStandardError(narrowCaption + ": " + narrowText +
                                             (reason.empty() ? "" : ": " + reason) + "\n");
    if (pocketlaunch::detail::displayNamed()) showDialog(narrowCaption, narrowText);
    return IDOK;
}
