// Keeps Wine's desktop process (explorer.exe) and its services running between the timed starts:
// without a program of the user's alive, wineserver ends them when one program exits and the next
// start pays for starting them again. A hidden window (which makes the desktop) and a message
// loop, until the caller ends Wine.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"Zelbrik idle", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                  nullptr);
    if (!window) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}
