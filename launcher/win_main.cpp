#include "launcher/win_main.h"

#include <string>
#include <vector>

#include "launcher/game_arguments.h"
#include "platform/error_reason.h"
#include "platform/file_probe.h"
#include "platform/window_guard.h"
#include "support/files/error_box.h"
#include "support/files/error_log.h"
#include "support/files/paths.h"
#include "support/settings/settings_cache.h"

HINSTANCE instanceHandle;
PROCESS_INFORMATION gameProcessInfo;

using namespace pocketlaunch::detail;

namespace {

const char* const gameFileName = "install.dat";
// Class and title of the hidden window that tells a second launcher that one already runs.
constexpr WCHAR kWindowName[] = TEXT("game");
// The game's arguments when no launcher.ini names others, chosen when the launcher is built.
const char* const builtGameArguments = POCKETLAUNCH_GAME_COMMAND_LINE;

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
// not readable, whyNot says why.
bool gameFileReadable(std::string& whyNot) {
    const char* path = resolveInProgramFolder(gameFileName);
    if (path != nullptr) return platformFileHasContent(path, &whyNot);
    // Too long, or not to be had in CE form.
    whyNot = "the program folder cannot be named";
    return false;
}

// The box has a fixed text; the reason goes beside it to standard error and to the program
// folder's error log, where a user who started the launcher from a menu can read it. The log
// comes first: the box may stay up until the launcher is killed.
void reportFailure(const char* caption, const std::string& reason) {
    logPrintf("%s: %s: %s\n", caption, gameFileName, reason.c_str());
    addReasonToNextBox(reason);
    showErrorBox(gameFileName, caption, MB_OK);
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

    std::string whyNot;
    if (!gameFileReadable(whyNot)) {
        reportFailure("file not found", whyNot);
        cleanUp(window);
        return kExitGameFileMissing;
    }
    // Not const: CreateProcessW takes it so.
    std::vector<WCHAR> gameArguments = readGameArguments(builtGameArguments, whyNot);
    // Ends at once, as when the start fails: the window and its marker go with the process.
    if (gameArguments.empty()) {
        reportFailure("CreateProcess", whyNot);
        return kExitStartFailed;
    }
    // The game holds the guard while it runs, so that a second launcher does not start it again.
    handWindowGuardToNextProcess(window);
    if (!CreateProcessW(programFolderPathW(gameFileName), gameArguments.data(), nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, nullptr, &gameProcessInfo)) {
        reportFailure("CreateProcess", lastSystemError());
        return kExitStartFailed;
    }
    handWindowGuardTo(gameProcessInfo);
    // The game runs on by itself; it is neither waited for nor watched.
    CloseHandle(gameProcessInfo.hProcess);
    CloseHandle(gameProcessInfo.hThread);
    cleanUp(window);
    return kExitSuccess;
}
