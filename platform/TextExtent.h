#pragma once
#include "platform/Handles.h"

// The size of the rectangle that DrawTextW with `flags` (single line, from the top left) draws
// `text` in with `font`: the text's layout box, widened to every pixel its glyphs set. Under Wine
// the glyphs of some fonts (the bitmap strikes in Wine's Tahoma) reach past the box the font's
// metrics give, so the box alone is not where the text shows. With DT_WORDBREAK the lines break
// at `width`.
SIZE DrawnTextSize(HFONT font, const WideText& text, UINT flags, int width = 0);
