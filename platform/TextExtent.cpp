#include "platform/TextExtent.h"
#include <algorithm>
#include <cstdint>

SIZE DrawnTextSize(HFONT font, const WideText& text, UINT flags, int width)
{
    WindowDc screen(nullptr);
    UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
    if (!dc) return SIZE{0, 0};
    SelectGuard sf(dc.get(), font);
    if (text.empty()) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc.get(), &tm);
        return SIZE{0, tm.tmHeight};
    }
    RECT box{0, 0, width, 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &box, flags | DT_CALCRECT);
    const int w = box.right, h = box.bottom;

    // Draw it black on white with room all round, and see where the pixels went.
    const int pad = std::max(8, h);
    const int cw = w + 2 * pad, ch = h + 2 * pad;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cw;
    bi.bmiHeader.biHeight = -ch;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueBitmap canvas(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas || !bits) return SIZE{w, h};
    auto* px = static_cast<std::uint32_t*>(bits);
    std::fill(px, px + static_cast<std::size_t>(cw) * ch, 0x00FFFFFFu);
    int right = w, bottom = h;
    {
        SelectGuard sb(dc.get(), canvas.get());
        SetTextColor(dc.get(), RGB(0, 0, 0));
        SetBkMode(dc.get(), TRANSPARENT);
        RECT at{pad, pad, pad + w, pad + h};
        DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &at, flags | DT_NOCLIP);
        GdiFlush();
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                if ((px[static_cast<std::size_t>(y) * cw + x] & 0x00FFFFFFu) != 0x00FFFFFFu) {
                    right = std::max(right, x - pad + 1);
                    bottom = std::max(bottom, y - pad + 1);
                }
    }
    return SIZE{right, bottom};
}
