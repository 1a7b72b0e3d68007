#include "platform/classlib/Screen.h"
#include "platform/system/Handles.h"
#include <windows.h>

TScreen Screen;

void TScreen::SetCursor(TCursor c)
{
    cursor_ = c;
    if (c != crDefault) {
        ::SetCursor(CursorHandle(c));
        return;
    }
    // Back to the default: let the window under the pointer choose again.
    POINT pt;
    if (!GetCursorPos(&pt)) return;
    HWND w = WindowFromPoint(pt);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    if (w && pid == GetCurrentProcessId()) {
        LRESULT hit = SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(hit, WM_MOUSEMOVE));
    } else {
        ::SetCursor(CursorHandle(crDefault));
    }
}

int TScreen::DesktopWidth() const { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
int TScreen::DesktopHeight() const { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

int TScreen::PixelsPerInch() const
{
    WindowDc dc(nullptr);
    return GetDeviceCaps(dc.get(), LOGPIXELSY);
}
