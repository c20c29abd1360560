// Windows are in-process records; a top-level window also holds a marker that other processes
// find. Nothing is drawn: the system's own programs only need windows as markers.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ascii_fold.h"
#include "hooks.h"
#include "platform/windows_ce.h"
#include "window_marker.h"
#include "x_windows.h"

using pocketlaunch::detail::MarkerTake;
using pocketlaunch::detail::WindowMarker;

namespace {

constexpr DWORD WS_VISIBLE = 0x10000000;

struct WindowClass {
    std::u16string name;
    HINSTANCE instance;
};

struct Window {
    std::u16string className;
    std::u16string title;
    bool visible;
    WindowMarker marker;
};

std::vector<WindowClass> windowClasses;
std::vector<std::unique_ptr<Window>> windows;

// A window of another process, as FindWindowW reports it; nothing can be done with it here.
Window foreignWindow;

// Class names compare ignoring ASCII case, as the system does.
bool sameName(const std::u16string& a, LPCWSTR b) {
    return pocketlaunch::detail::sameIgnoringAsciiCase<char16_t>(a, b);
}

std::vector<WindowClass>::iterator findClass(LPCWSTR name) {
    return std::find_if(windowClasses.begin(), windowClasses.end(),
                        [&](const WindowClass& c) { return sameName(c.name, name); });
}

std::vector<std::unique_ptr<Window>>::iterator findWindow(HWND handle) {
    return std::find_if(windows.begin(), windows.end(), [&](const std::unique_ptr<Window>& w) {
        return reinterpret_cast<HWND>(w.get()) == handle;
    });
}

// The stock objects are never freed, so one static of each kind serves every caller.
int whiteBrush;

// Why the last CreateWindowExW made no window, for the guard that asks right after it.
MarkerTake lastTake = MarkerTake::Taken;

}  // namespace

// Both names are needed: the marker is found by class and title together. Titles, like class
// names, compare ignoring ASCII case. On an X display a real top-level window of the class and
// title counts too, whoever made it.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    if (className == nullptr || windowName == nullptr) return nullptr;
    for (const std::unique_ptr<Window>& window : windows) {
        if (sameName(window->className, className) && sameName(window->title, windowName)) {
            return reinterpret_cast<HWND>(window.get());
        }
    }
    return pocketlaunch::detail::windowMarkerHeld(className, windowName) ||
                   pocketlaunch::detail::xWindowExists(className, windowName)
               ? reinterpret_cast<HWND>(&foreignWindow)
               : nullptr;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == 0 ||
        findClass(windowClass->lpszClassName) != windowClasses.end()) {
        return 0;
    }
    windowClasses.push_back({windowClass->lpszClassName, windowClass->hInstance});
    // Class atoms of the system lie from 0xC000 up.
    static ATOM lastAtom = 0xC000;
    return ++lastAtom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (className == nullptr) return FALSE;
    auto found = findClass(className);
    if (found == windowClasses.end() || found->instance != instance) return FALSE;
    bool inUse = std::any_of(windows.begin(), windows.end(), [&](const std::unique_ptr<Window>& w) {
        return sameName(w->className, className);
    });
    if (inUse) return FALSE;
    windowClasses.erase(found);
    return TRUE;
}

// A window whose marker cannot be taken is not made: another window of the same class and title
// already exists, or the user has no private folder to hold markers in.
HWND WINAPI CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int, int,
                            int, int, HWND, HMENU, HINSTANCE, void*) {
    lastTake = MarkerTake::NoPrivateFolder;
    if (className == nullptr || findClass(className) == windowClasses.end()) return nullptr;
    auto window = std::make_unique<Window>();
    window->className = findClass(className)->name;
    window->title = windowName != nullptr ? windowName : u"";
    window->visible = (style & WS_VISIBLE) != 0;
    lastTake =
        pocketlaunch::detail::takeWindowMarker(className, window->title.c_str(), window->marker);
    if (lastTake != MarkerTake::Taken) return nullptr;
    windows.push_back(std::move(window));
    return reinterpret_cast<HWND>(windows.back().get());
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    auto found = findWindow(window);
    if (found == windows.end()) return FALSE;
    bool wasVisible = (*found)->visible;
    (*found)->visible = command != SW_HIDE;
    return wasVisible ? TRUE : FALSE;
}

LRESULT CALLBACK DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL WINAPI DestroyWindow(HWND window) {
    auto found = findWindow(window);
    if (found == windows.end()) return FALSE;
    pocketlaunch::detail::dropWindowMarker((*found)->marker);
    windows.erase(found);
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int object) {
    return object == WHITE_BRUSH ? static_cast<HGDIOBJ>(&whiteBrush) : nullptr;
}

namespace pocketlaunch::detail {

WindowMarker* markerOfOwnWindow(HWND window) {
    auto found = findWindow(window);
    return found != windows.end() ? &(*found)->marker : nullptr;
}

MarkerTake lastWindowMarkerTake() {
    return lastTake;
}

}  // namespace pocketlaunch::detail
