#pragma once
#include <windows.h>

// The program's icon at the sizes the desktop shows a window's icon in (the task switcher, a
// taskbar), taken from MAINICON's images; loaded once and kept by the system.
HICON ProgramIcon(bool smallOne);
