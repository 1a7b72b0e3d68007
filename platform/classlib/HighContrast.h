#pragma once
#include "platform/classlib/Colors.h"
#include <windows.h>

// The user's colour scheme in place of the layout's colours: while it is on, every painted surface
// and text takes the scheme's system colours.

// Whether a high-contrast scheme is on now (SPI_GETHIGHCONTRAST, through SystemCalls(): Wine
// keeps no such setting, so tests stand in for it).
bool HighContrastOn();

// Whether the scheme's colours are painted: high contrast is on, or the scheme's window text
// would not read on the layout's white surfaces (a dark scheme chosen as colours only, which no
// high-contrast flag reports; the layout's texts are in that colour).
bool SchemeColoursOn();

// The layout's colour, or the scheme's COLOR_xxx `systemIndex` while its colours are on.
COLORREF SchemeColor(TColor layoutColor, int systemIndex);
