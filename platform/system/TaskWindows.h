#pragma once
#include <windows.h>
#include <vector>

// Disables this thread's visible, enabled top-level windows except `except`; returns them.
std::vector<HWND> DisableTaskWindows(HWND except);
// Enables again those of `windows` that still exist.
void EnableTaskWindows(const std::vector<HWND>& windows);
