/*
 * Registers window classes on demand and makes message-only windows that carry a pointer to their
 * owner.
 */
#include "platform/classlib/WindowClass.h"

#include "platform/system/ProgramIcon.h"

HINSTANCE RegisterWindowClass(const wchar_t* name, WNDPROC proc, ClassIcon icon, HCURSOR cursor)
{
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A name already registered is left as it is, so a later call's proc, icon and cursor have no
    // effect.
    if (!GetClassInfoExW(inst, name, &wc)) {
        wc.lpfnWndProc = proc;
        wc.hInstance = inst;
        wc.hCursor = cursor;
        if (icon == ClassIcon::program) {
            wc.hIcon = ProgramIcon(false);
            wc.hIconSm = ProgramIcon(true);
        }
        wc.lpszClassName = name;
        RegisterClassExW(&wc);
    }
    return inst;
}

HWND CreateMessageWindow(const wchar_t* name, WNDPROC proc, void* owner)
{
    HINSTANCE inst = RegisterWindowClass(name, proc, ClassIcon::none, nullptr);
    HWND hwnd = CreateWindowExW(0, name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    // Set after creation, so messages sent while the window is being made find a null owner.
    if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return hwnd;
}
