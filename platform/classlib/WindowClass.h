#pragma once
#include <windows.h>

// The program's window classes, each registered once in the process on first use.
// A class with the program's icon shows it wherever a desktop shows a window's icon.
enum class ClassIcon { none, program };
HINSTANCE RegisterWindowClass(const wchar_t* name, WNDPROC proc, ClassIcon icon, HCURSOR cursor);
// A message-only window of its own class, whose GWLP_USERDATA is `owner`; null when none is made.
HWND CreateMessageWindow(const wchar_t* name, WNDPROC proc, void* owner);
