/*
 * Shows a loaded bitmap in a Win32 window for a set time. showBitmap registers a window class
 * named windowName and creates a window whose client area is the bitmap's size. It stores the
 * bitmap handle in the window's user data and starts a timer. handleMessage paints from that
 * handle, destroys the window on the first timer tick, and posts quit on destroy, which ends
 * showBitmap's message loop.
 */
#include <string>

#include "demo/picture_window.h"
#include "platform/windows_ce.h"
#include "support/files/text.h"

namespace {

constexpr UINT_PTR kCloseTimer = 1;

// The bitmap section is drawn straight from its memory at the top left of the client area.
void paint(HWND window) {
    // The handle is set by showBitmap only after creation, so a WM_PAINT before that finds null;
    // BeginPaint and EndPaint still validate the area.
    auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(window, GWLP_USERDATA));
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    BITMAP rows;
    if (bitmap != nullptr && GetObject(bitmap, sizeof rows, &rows) == sizeof rows) {
        // BitBlt copies between device contexts, so the bitmap goes into a memory one. The old
        // object is selected back before DeleteDC, and the bitmap itself stays the caller's to
        // delete.
        HDC source = CreateCompatibleDC(target);
        HGDIOBJ previous = SelectObject(source, bitmap);
        BitBlt(target, 0, 0, rows.bmWidth, rows.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            paint(window);
            return 0;
        // The first tick closes the window, so the picture stays about the given seconds.
        case WM_TIMER:
            DestroyWindow(window);
            return 0;
        // The quit message makes GetMessageW return 0, ending the loop in showBitmap.
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The class and the title are both windowName.
bool showBitmap(const char* windowName, HBITMAP bitmap, const BITMAP& rows, int seconds) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = handleMessage;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The buffer holds one wide unit per narrow byte plus a zero terminator.
    std::wstring name(std::char_traits<char>::length(windowName) + 1, L'\0');
    widenText(windowName, name.data());
    windowClass.lpszClassName = name.c_str();
    RegisterClassW(&windowClass);

    // The client area is the picture's size.
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, rows.bmWidth, rows.bmHeight};
    // AdjustWindowRect grows the rectangle by caption and borders, so the outer size passed on
    // leaves a client area of bmWidth by bmHeight.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExW(0, name.c_str(), name.c_str(), style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        UnregisterClassW(name.c_str(), instance);
        return false;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bitmap));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // With seconds 5, the timer fires after 5000 ms.
    SetTimer(window, kCloseTimer, static_cast<UINT>(seconds) * 1000, nullptr);

    MSG message;
    // Only results above 0 keep the loop going, so both WM_QUIT (0) and an error (-1) end it.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // This runs after the window is gone, since a class with live windows cannot be unregistered.
    UnregisterClassW(name.c_str(), instance);
    return true;
}

}  // namespace

// User32 and GDI are always there: the library is never missing.
PictureWindowResult showBitmapWindow(const char* windowName, HBITMAP bitmap, const BITMAP& rows,
                                     int seconds) {
    // Shown means the window was created, however soon it was closed.
    return showBitmap(windowName, bitmap, rows, seconds) ? PictureWindowResult::Shown
                                                         : PictureWindowResult::NotShown;
}
