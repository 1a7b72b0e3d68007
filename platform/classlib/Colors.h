#pragma once
#include "platform/classlib/Layout.h"
#include <windows.h>
#include <cstdint>

// Colours: 0x00BBGGRR, or a system colour (clSystemColor | COLOR_xxx index).
using TColor = std::int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clBlack = 0x000000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
COLORREF ColorToRGB(TColor c);
// A colour property: a number or a clXxx name.
TColor LayoutColor(const LayoutProperty& p);
