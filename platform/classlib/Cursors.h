#pragma once
#include "platform/classlib/Layout.h"
#include <windows.h>

// Cursors, as the class library numbers them.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;
HCURSOR CursorHandle(TCursor c);
// A cursor property: a crXxx name.
TCursor LayoutCursor(const LayoutProperty& p);
