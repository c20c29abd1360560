#include "launcher/win_main.h"

#include <string>

#include "platform/error_reason.h"
#include "platform/file_probe.h"
#include "platform/window_guard.h"
#include "support/files/error_box.h"
#include "support/files/paths.h"
#include "support/settings/settings_cache.h"

HINSTANCE instanceHandle;
PROCESS_INFORMATION gameProcessInfo;

using namespace pocketlaunch::detail;

namespace {

const char* const gameFileName = "install.dat";
// Class and title of the hidden window that tells a second launcher that one already runs.
constexpr WCHAR kWindowName[] = TEXT("game");
// TEXT pastes its argument as written: the macro given by the build is expanded first here.
#define GAME_COMMAND_LINE_TEXT(line) TEXT(line)
// The game's command line, chosen when the launcher is built and the same on every start. Not
// const: CreateProcessW takes it so.
WCHAR gameCommandLine[] = GAME_COMMAND_LINE_TEXT(POCKETLAUNCH_GAME_COMMAND_LINE);

void registerWindowClass() {
    WNDCLASSW windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instanceHandle;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kWindowName;
    RegisterClassW(&windowClass);
}

// The content is not used, so its first byte proves as much as all of it: a large game starts
// as fast as a small one, and a FIFO in its place is refused instead of waited on. When it is
// not readable, why not goes to the box's line on standard error.
bool gameFileReadable() {
    const char* path = resolveInProgramFolder(gameFileName);
    // The program folder has no usable path: too long, or not to be had in CE form.
    std::string whyNot = "the program folder cannot be named";
    if (path != nullptr && platformFileHasContent(path, &whyNot)) return true;
    addReasonToNextBox(whyNot);
    return false;
}

void cleanUp(HWND window) {
    if (window != nullptr) DestroyWindow(window);
    UnregisterClassW(kWindowName, instanceHandle);
    releaseSettingsCache();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    instanceHandle = instance;
    if (FindWindowW(kWindowName, kWindowName) != nullptr) return kExitSuccess;

    registerWindowClass();
    // Never shown; it exists so that a second launcher finds it.
    HWND window = CreateWindowExW(0, kWindowName, kWindowName, WS_POPUP | WS_CAPTION, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
    // Another launcher may have made its window after our look: then it is the one that runs.
    if (claimWindowGuard(window, kWindowName, kWindowName) == WindowGuard::HeldElsewhere) {
        cleanUp(window);
        return kExitSuccess;
    }
    ShowWindow(window, SW_HIDE);

    if (!gameFileReadable()) {
        showErrorBox(gameFileName, "file not found", MB_OK);
        cleanUp(window);
        return kExitGameFileMissing;
    }
    // The game holds the guard while it runs, so that a second launcher does not start it again.
    handWindowGuardToNextProcess(window);
    if (!CreateProcessW(programFolderPathW(gameFileName), gameCommandLine, nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, nullptr, &gameProcessInfo)) {
        addReasonToNextBox(lastSystemError());
        showErrorBox(gameFileName, "CreateProcess", MB_OK);
        // Ends at once: the window and its marker go with the process.
        return kExitStartFailed;
    }
    handWindowGuardTo(gameProcessInfo);
    // The game runs on by itself; it is neither waited for nor watched.
    CloseHandle(gameProcessInfo.hProcess);
    CloseHandle(gameProcessInfo.hThread);
    cleanUp(window);
    return kExitSuccess;
}
