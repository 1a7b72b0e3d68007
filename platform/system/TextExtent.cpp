#include "platform/system/TextExtent.h"
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Where a text drawn black on white from (0,0) with `flags` set pixels: which columns and rows
// of [-pad, w + pad) x [-pad, h + pad) hold ink, the text's layout box being w x h.
struct Ink {
    int pad = 0, w = 0, h = 0;
    std::vector<bool> columns;  // index x + pad
    int right = 0, bottom = 0;  // one past the last inked column and row, at least w and h
    bool drawn = false;
};

Ink InkOf(HDC dc, const WideText& text, UINT flags, int w, int h)
{
    Ink ink;
    ink.w = w;
    ink.h = h;
    ink.right = w;
    ink.bottom = h;
    ink.pad = std::max(8, h);
    const int cw = w + 2 * ink.pad, ch = h + 2 * ink.pad;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cw;
    bi.bmiHeader.biHeight = -ch;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueBitmap canvas(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas || !bits) return ink;
    auto* px = static_cast<std::uint32_t*>(bits);
    std::fill(px, px + static_cast<std::size_t>(cw) * ch, 0x00FFFFFFu);
    ink.columns.assign(static_cast<std::size_t>(cw), false);
    SelectGuard sb(dc, canvas.get());
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT at{ink.pad, ink.pad, ink.pad + w, ink.pad + h};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at, flags | DT_NOCLIP);
    GdiFlush();
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if ((px[static_cast<std::size_t>(y) * cw + x] & 0x00FFFFFFu) != 0x00FFFFFFu) {
                ink.columns[static_cast<std::size_t>(x)] = true;
                ink.right = std::max(ink.right, x - ink.pad + 1);
                ink.bottom = std::max(ink.bottom, y - ink.pad + 1);
            }
    ink.drawn = true;
    return ink;
}

RECT LayoutBox(HDC dc, const WideText& text, UINT flags, int width)
{
    RECT box{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, flags | DT_CALCRECT);
    return box;
}

// The left edge of the last run of inked columns, relative to the text's origin; -1 if none.
int LastRunLeft(const Ink& ink)
{
    int x = static_cast<int>(ink.columns.size()) - 1;
    while (x >= 0 && !ink.columns[static_cast<std::size_t>(x)]) --x;
    if (x < 0) return -1;
    while (x > 0 && ink.columns[static_cast<std::size_t>(x - 1)]) --x;
    return x - ink.pad;
}

// A memory DC like the screen's with the font selected, for one measure.
class MeasureDc {
public:
    explicit MeasureDc(HFONT font) : screen_(nullptr), dc_(CreateCompatibleDC(screen_.get()))
    {
        if (dc_) font_.emplace(dc_.get(), font);
    }
    HDC get() const { return dc_.get(); }
    // The size when there is nothing to draw: none without a DC, a line's height for no text.
    std::optional<SIZE> TrivialSize(const WideText& text) const
    {
        if (!dc_) return SIZE{0, 0};
        if (!text.empty()) return std::nullopt;
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_.get(), &tm);
        return SIZE{0, tm.tmHeight};
    }

private:
    WindowDc screen_;
    UniqueMemoryDc dc_;
    std::optional<SelectGuard> font_;
};

}  // namespace

SIZE DrawnTextSize(HFONT font, const WideText& text, UINT flags, int width)
{
    const MeasureDc dc(font);
    if (const std::optional<SIZE> trivial = dc.TrivialSize(text)) return *trivial;
    const RECT box = LayoutBox(dc.get(), text, flags, width);
    // Draw it with room all round, and see where the pixels went.
    const Ink ink = InkOf(dc.get(), text, flags, box.right, box.bottom);
    return SIZE{ink.right, ink.bottom};
}

SIZE DrawnLineSize(HFONT font, const WideText& text, UINT flags, SIZE* drawn)
{
    SIZE unused;
    SIZE& whole = drawn ? *drawn : unused;
    const MeasureDc dc(font);
    if (const std::optional<SIZE> trivial = dc.TrivialSize(text)) return whole = *trivial;
    const RECT box = LayoutBox(dc.get(), text, flags, 0);
    const Ink ink = InkOf(dc.get(), text, flags, box.right, box.bottom);
    whole = SIZE{ink.right, ink.bottom};
    if (!ink.drawn) return SIZE{box.right, box.bottom};
    // Where the pen stops once the text is drawn: a bar drawn after it starts there, give or take
    // the bar's own left bearing.
    const WideText bar(u"|");
    const RECT barBox = LayoutBox(dc.get(), bar, flags, 0);
    const Ink barAlone = InkOf(dc.get(), bar, flags, barBox.right, barBox.bottom);
    const WideText followed(text.str() + u"|");
    const RECT followedBox = LayoutBox(dc.get(), followed, flags, 0);
    const Ink withBar = InkOf(dc.get(), followed, flags, followedBox.right, followedBox.bottom);
    const int barLeft = LastRunLeft(withBar), barBearing = LastRunLeft(barAlone);
    int inkRight = 0;
    for (int x = static_cast<int>(ink.columns.size()) - 1; x >= 0; --x)
        if (ink.columns[static_cast<std::size_t>(x)]) {
            inkRight = x - ink.pad + 1;
            break;
        }
    int width = ink.right;
    // The pen's end, when the bar stands clear of the text (else the layout box stands).
    if (barLeft > inkRight && barBearing >= 0) width = std::max(inkRight, barLeft - barBearing);
    return SIZE{width, ink.bottom};
}
