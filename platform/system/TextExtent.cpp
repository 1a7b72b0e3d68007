#include "platform/system/TextExtent.h"

#include "platform/system/DibSection.h"
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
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

Ink InkOf(HDC dc, const WideText& text, UINT flags, int w, int h, int layoutWidth = 0)
{
    Ink ink;
    ink.w = w;
    ink.h = h;
    ink.right = w;
    ink.bottom = h;
    ink.pad = std::max(8, h);
    const int cw = w + 2 * ink.pad, ch = h + 2 * ink.pad;
    void* bits = nullptr;
    UniqueBitmap canvas = TopDownDib(dc, cw, ch, 32, &bits);
    if (!canvas || !bits) return ink;
    auto* px = static_cast<std::uint32_t*>(bits);
    std::fill(px, px + static_cast<std::size_t>(cw) * ch, 0x00FFFFFFu);
    ink.columns.assign(static_cast<std::size_t>(cw), false);
    SelectGuard sb(dc, canvas.get());
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT at{ink.pad, ink.pad, ink.pad + w, ink.pad + h};
    DrawTextOn(dc, text, at, flags | DT_NOCLIP, layoutWidth);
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

// Works around Wine (Windows' own Tahoma Bold never takes this path): bold that draws the regular
// glyphs. Wine's tahomabd.ttf holds Tahoma Bold's advances but, at most sizes, the regular
// outlines and bitmaps. Such bold is drawn as a bold simulation does: the regular glyphs at the
// bold face's advances, struck again to the right as wide as bold stems are, so the strokes are
// heavier and the text still spans the bold face's measure (or the layout's, where that is wider).

// One glyph drawn black on white, cropped to its ink (so that glyphs placed differently compare
// equal); a 64 x 64 canvas at most.
std::vector<std::uint32_t> GlyphPixels(HDC dc, HFONT font, wchar_t c)
{
    std::vector<std::uint32_t> out;
    void* bits = nullptr;
    UniqueBitmap canvas = TopDownDib(dc, 64, 64, 32, &bits);
    UniqueMemoryDc mem(CreateCompatibleDC(dc));
    if (!canvas || !bits || !mem) return out;
    auto* px = static_cast<std::uint32_t*>(bits);
    std::fill(px, px + 64 * 64, 0x00FFFFFFu);
    SelectGuard sb(mem.get(), canvas.get());
    SelectGuard sf(mem.get(), font);
    SetBkMode(mem.get(), TRANSPARENT);
    SetTextColor(mem.get(), RGB(0, 0, 0));
    TextOutW(mem.get(), 8, 4, &c, 1);
    GdiFlush();
    int left = 64, top = 64, right = 0, bottom = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((px[y * 64 + x] & 0x00FFFFFFu) != 0x00FFFFFFu) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    out.push_back(static_cast<std::uint32_t>(std::max(0, right - left)));
    for (int y = top; y < bottom; ++y) out.insert(out.end(), px + y * 64 + left, px + y * 64 + right);
    return out;
}

// The regular weight of dc's bold font when that bold draws some letter of `text` as the very
// glyph of the regular weight (Wine's bitmap sizes are bold for some letters only). Decided once
// per face, height, style and letter.
UniqueFont RegularOfThinBold(HDC dc, const WideText& text)
{
    LOGFONTW lf{};
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    if (!current || GetObjectW(current, sizeof lf, &lf) != sizeof lf || lf.lfWeight < FW_BOLD) return {};
    lf.lfWeight = FW_NORMAL;
    UniqueFont regular(CreateFontIndirectW(&lf));
    if (!regular) return {};
    using Key = std::tuple<std::u16string, LONG, BYTE, BYTE, char16_t>;
    static std::map<Key, bool> same;
    const std::u16string face(reinterpret_cast<const char16_t*>(lf.lfFaceName));
    for (char16_t c : text.str()) {
        if (c == u' ') continue;
        const Key key{face, lf.lfHeight, lf.lfItalic, lf.lfCharSet, c};
        auto known = same.find(key);
        if (known == same.end()) {
            const std::vector<std::uint32_t> b = GlyphPixels(dc, static_cast<HFONT>(current), static_cast<wchar_t>(c));
            known = same.emplace(key, !b.empty() && b == GlyphPixels(dc, regular.get(), static_cast<wchar_t>(c))).first;
        }
        if (known->second) return regular;
    }
    return {};
}

// The advance of each character of text in dc's font; empty when it cannot be measured.
std::vector<int> Advances(HDC dc, const WideText& text)
{
    const int n = static_cast<int>(text.size());
    std::vector<int> ends(text.size());
    SIZE whole{};
    if (!GetTextExtentExPointW(dc, text.c_str(), n, 0, nullptr, ends.data(), &whole)) return {};
    for (std::size_t i = text.size(); i-- > 1;) ends[i] -= ends[i - 1];
    return ends;
}

// Draws a single line left and top in r with thin bold struck again; false when dc's font is not
// such a bold. Where the bold advances come short of `layoutWidth` (Windows' Tahoma Bold is wider
// than Wine's at some sizes: the About dialog's title measures 182 for 185), the difference is
// spread evenly between the letters, so the line spans what the layout gave it.
bool DrawStruckBold(HDC dc, const WideText& text, const RECT& r, UINT flags, int layoutWidth)
{
    UniqueFont regular = RegularOfThinBold(dc, text);
    if (!regular) return false;
    const int n = static_cast<int>(text.size());
    TEXTMETRICW bold{}, plain{};
    GetTextMetricsW(dc, &bold);
    const std::vector<int> wide = Advances(dc, text);
    SelectGuard sf(dc, regular.get());
    GetTextMetricsW(dc, &plain);
    const std::vector<int> narrow = Advances(dc, text);
    if (wide.size() != text.size() || narrow.size() != text.size()) return false;
    // Each regular glyph thickened as the bold face's stems are: about a tenth of the em wider
    // than the regular's (one pixel at 12 and 13 px, two at 15 to 24, three from 25), its ink
    // centred in its bold advance, so that narrow letters in wide advances leave no gaps ("http:// www").
    const int em = static_cast<int>(bold.tmHeight - bold.tmInternalLeading);
    const int strikes = 1 + std::max(1, (em + 5) / 10);
    // Where each glyph's ink goes: centred in its bold advance, by its own bearings.
    std::vector<int> shift(text.size() + 1, 0), dx(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        ABC abc{0, static_cast<UINT>(narrow[i]), 0};
        const UINT c = text.str()[i];
        if (!GetCharABCWidthsW(dc, c, c, &abc)) abc = ABC{0, static_cast<UINT>(narrow[i]), 0};
        shift[i] = (wide[i] - static_cast<int>(abc.abcB) - (strikes - 1)) / 2 - abc.abcA;
    }
    int total = 0;
    for (int w : wide) total += w;
    const int spread = n > 1 ? std::max(0, layoutWidth - total) : 0, gaps = n - 1;
    for (int i = 0; i < n; ++i) {
        dx[i] = wide[i] - shift[i] + shift[i + 1];
        if (i < gaps) dx[i] += (i + 1) * spread / gaps - i * spread / gaps;
    }
    const UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const UINT options = (flags & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (int i = 0; i < strikes; ++i)
        ExtTextOutW(dc, r.left + shift[0] + i, r.top + bold.tmAscent - plain.tmAscent, options, &r, text.c_str(),
                    static_cast<UINT>(n), dx.data());
    SetTextAlign(dc, align);
    return true;
}

}  // namespace

void DrawTextOn(HDC dc, const WideText& text, RECT& r, UINT flags, int layoutWidth)
{
    // Only a plain single line from the top left is struck; anything else is DrawTextW's.
    constexpr UINT kOther = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_CALCRECT |
                            DT_EXPANDTABS | DT_TABSTOP | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;
    const bool plainLine = (flags & DT_SINGLELINE) && (flags & DT_NOPREFIX) && !(flags & kOther);
    if (plainLine && !text.empty() && DrawStruckBold(dc, text, r, flags, layoutWidth)) return;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

SIZE DrawnTextSize(HFONT font, const WideText& text, UINT flags, int width)
{
    const MeasureDc dc(font);
    if (const std::optional<SIZE> trivial = dc.TrivialSize(text)) return *trivial;
    const RECT box = LayoutBox(dc.get(), text, flags, width);
    // Draw it with room all round, and see where the pixels went.
    const Ink ink = InkOf(dc.get(), text, flags, box.right, box.bottom);
    return SIZE{ink.right, ink.bottom};
}

SIZE DrawnLineSize(HFONT font, const WideText& text, UINT flags, SIZE* drawn, int layoutWidth)
{
    SIZE unused;
    SIZE& whole = drawn ? *drawn : unused;
    const MeasureDc dc(font);
    if (const std::optional<SIZE> trivial = dc.TrivialSize(text)) return whole = *trivial;
    const RECT box = LayoutBox(dc.get(), text, flags, 0);
    const Ink ink = InkOf(dc.get(), text, flags, box.right, box.bottom, layoutWidth);
    whole = SIZE{ink.right, ink.bottom};
    if (!ink.drawn) return SIZE{box.right, box.bottom};
    // Where the pen stops once the text is drawn: a bar drawn after it starts there, give or take
    // the bar's own left bearing.
    const WideText bar(u"|");
    const RECT barBox = LayoutBox(dc.get(), bar, flags, 0);
    const Ink barAlone = InkOf(dc.get(), bar, flags, barBox.right, barBox.bottom);
    const WideText followed(text.str() + u"|");
    const RECT followedBox = LayoutBox(dc.get(), followed, flags, 0);
    SIZE barAdvance{};
    GetTextExtentPoint32W(dc.get(), bar.c_str(), 1, &barAdvance);
    const Ink withBar = InkOf(dc.get(), followed, flags, followedBox.right, followedBox.bottom,
                              layoutWidth > 0 ? layoutWidth + barAdvance.cx : 0);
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
