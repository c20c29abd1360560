#include "launcher/win_main.h"

#include <cstdlib>

#include "support/files/error_box.h"
#include "support/files/file_access.h"
#include "support/files/paths.h"
#include "support/settings/settings_cache.h"

HINSTANCE instanceHandle;
PROCESS_INFORMATION gameProcessInfo;

namespace {

const char* const gameFileName = "install.dat";
// Class and title of the hidden window that tells a second launcher that one already runs.
constexpr WCHAR kWindowName[] = TEXT("game");
// The game's command line, the same on every start. Not const: CreateProcessW takes it so.
WCHAR gameCommandLine[] = TEXT("-launched");

void registerWindowClass() {
    WNDCLASSW windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instanceHandle;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kWindowName;
    RegisterClassW(&windowClass);
}

// The content is not used: reading it whole only proves that the game is there.
bool gameFileReadable() {
    unsigned char* content = nullptr;
    int size = readWholeFile(gameFileName, &content);
    bool readable = size > 0 && content != nullptr;
    std::free(content);
    return readable;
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
    // Never shown; it exists so that a second launcher finds it. A failure is not reported.
    HWND window = CreateWindowExW(0, kWindowName, kWindowName, WS_POPUP | WS_CAPTION, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_HIDE);

    if (!gameFileReadable()) {
        showErrorBox(gameFileName, "file not found", MB_OK);
        cleanUp(window);
        return kExitGameFileMissing;
    }
    if (!CreateProcessW(programFolderPathW(gameFileName), gameCommandLine, nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, nullptr, &gameProcessInfo)) {
        showErrorBox(gameFileName, "CreateProcess", MB_OK);
        // Ends at once: the window and its marker go with the process.
        return kExitStartFailed;
    }
    // The game runs on by itself; it is neither waited for nor watched.
    CloseHandle(gameProcessInfo.hProcess);
    CloseHandle(gameProcessInfo.hThread);
    cleanUp(window);
    return kExitSuccess;
}
