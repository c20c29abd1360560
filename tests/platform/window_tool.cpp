// A second process for the window tests.
//   window_tool find CLASS TITLE        exit code 0 when such a window exists, else 1
//   window_tool hold CLASS TITLE [GAME] makes the window, starts GAME if given, writes "ready"
//                                        and keeps the window until its input ends
// Names are widened byte for byte, as the library does.
#include <cstring>
#include <string>

#include "platform/windows_ce.h"
#include "tests/support/ready_then_wait.h"

namespace {

std::u16string widen(const char* text) {
    std::u16string wide;
    for (; *text != 0; ++text) wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

int hold(const std::u16string& className, const std::u16string& title, const char* game) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, className.c_str(), title.c_str(), WS_POPUP, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return 2;
    if (game != nullptr) {
        PROCESS_INFORMATION info;
        // Handle inheritance on: only close-on-exec keeps the marker from the child.
        if (!CreateProcessW(widen(game).c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, nullptr, &info)) {
            return 3;
        }
    }
    reportReadyAndWaitForInputEnd();
    DestroyWindow(window);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    std::u16string className = widen(argv[2]);
    std::u16string title = widen(argv[3]);
    if (std::strcmp(argv[1], "find") == 0) {
        return FindWindowW(className.c_str(), title.c_str()) != nullptr ? 0 : 1;
    }
    return hold(className, title, argc > 4 ? argv[4] : nullptr);
}
