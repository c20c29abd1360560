// A Windows game using the installed library: <windows.h> first, every public header, the usual
// narrow WinMain and a CreateProcessW call of its own with the desktop's meaning (the command
// line starts with the program's name). It starts itself once with the argument "child".
#include <windows.h>

#include "platform/windows_ce.h"
#include "pocketlaunch/version.h"
#include "support/files/error_box.h"
#include "support/files/error_log.h"
#include "support/files/file_access.h"
#include "support/files/pack_directory.h"
#include "support/files/paths.h"
#include "support/files/text.h"
#include "support/image/image.h"
#include "support/image/jpeg_image.h"
#include "support/image/picture_bitmap.h"
#include "support/image/pixel_transfer.h"
#include "support/image/tga_image.h"
#include "support/settings/settings_cache.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"

#include <cstdio>
#include <cstring>

namespace {

// The child's exit code: 0 when its command line was the one its parent gave.
int runChild() {
    return __argc == 2 && std::strcmp(__argv[1], "child") == 0 ? 0 : 3;
}

bool childSawItsCommandLine() {
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return false;
    wchar_t commandLine[] = L"windows_consumer.exe child";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(self, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (std::strstr(commandLine, "child") != nullptr) return runChild();

    WCHAR wide[8];
    char narrow[8];
    widenText("game", wide);
    narrowText(wide, narrow);
    Image* tga = createImageForFile("title.tga");
    const bool library = std::strcmp(narrow, "game") == 0 &&
                         compareNamesNoCase("Video", "VIDEO") == 0 &&
                         dynamic_cast<TgaImage*>(tga) != nullptr;
    delete tga;
    const bool started = childSawItsCommandLine();

    std::printf("pocketlaunch %s on Windows: library %s, own CreateProcessW %s\n",
                POCKETLAUNCH_VERSION, library ? "ok" : "FAILED", started ? "ok" : "FAILED");
    return library && started ? 0 : 1;
}
