#pragma once
#include <windows.h>
#include "platform/system/Handles.h"

// A top-down DIB section (its first row first, as decoders and scans read) of w x h pixels, with
// the colour table `colours` when it has `colourCount` entries; *bits is its pixels, or null.
UniqueBitmap TopDownDib(HDC dc, int w, int h, int bitCount, void** bits, const RGBQUAD* colours = nullptr,
                        DWORD colourCount = 0);
