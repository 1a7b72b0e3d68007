#pragma once
#include "platform/classlib/Colors.h"
#include <windows.h>

// A high-contrast scheme: while the user has one on, every painted surface and text takes the
// scheme's system colours instead of the layout's own.

// Whether a high-contrast scheme is on now (SPI_GETHIGHCONTRAST, through SystemCalls(): Wine
// keeps no such setting, so tests stand in for it).
bool HighContrastOn();

// The layout's colour, or the scheme's COLOR_xxx `systemIndex` while high contrast is on.
COLORREF SchemeColor(TColor layoutColor, int systemIndex);
