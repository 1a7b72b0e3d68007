#pragma once
#include "platform/system/Handles.h"
#include "platform/system/Text.h"

// The size of the rectangle that DrawTextW with `flags` (single line, from the top left) draws
// `text` in with `font`: the text's layout box, widened to every pixel its glyphs set. Under Wine
// the glyphs of some fonts (the bitmap strikes in Wine's Tahoma) reach past the box the font's
// metrics give, so the box alone is not where the text shows. With DT_WORDBREAK the lines break
// at `width`.
// Draws `text` into `r` with `flags` as DrawTextW does, and as the measures below see it; a single
// line in a bold that draws the regular glyphs (Wine's Tahoma Bold at most sizes) is drawn as a
// bold simulation: the regular glyphs at the bold advances, struck again to the right by about a
// tenth of the em. `layoutWidth`, if given, is the width a layout made on Windows gave the line;
// such a simulated line whose advances come short of it is spread evenly to it.
void DrawTextOn(HDC dc, const WideText& text, RECT& r, UINT flags, int layoutWidth = 0);

SIZE DrawnTextSize(HFONT font, const WideText& text, UINT flags, int width = 0);

// The rectangle one line of text shows in when drawn with `flags` from the top left: from its
// origin to where its pixels or its pen end, whichever is further, by the line's height (or its
// pixels' bottom). Under Wine, some sizes of Wine's Tahoma draw their glyphs closer together than
// the font's metrics say (at 120 dpi a label's measure reaches a fifth past its text), so the
// pen's end is found by drawing: where a bar drawn after the text starts.
// `drawn`, if given, receives what DrawnTextSize gives for the same line (width 0), at no extra cost.
// `layoutWidth` as for DrawTextOn.
SIZE DrawnLineSize(HFONT font, const WideText& text, UINT flags, SIZE* drawn = nullptr, int layoutWidth = 0);
