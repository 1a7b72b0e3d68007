#pragma once
#include <windows.h>
#include <string>

// A message box owned by `owner` (so that it stays above it) and dressed by MessageBoxFit; the
// thread's other windows take no input while it is open, and the window that was active gets the
// activation back. Returns the button pressed. The error box and ShowMessage both open theirs
// here, so neither the application nor the plain box reaches into the other's file.
int ModalMessageBox(HWND owner, const std::string& caption, const std::string& text, UINT flags);
