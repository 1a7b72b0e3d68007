#pragma once
// Checks of what a screen shows of the main window's banner and grey edges, for any reading of
// its pixels with Pixel(x, y) at client coordinates (a window capture, the X server's pixels).
#include "support/DialogDriver.h"
#include "support/gtest.h"
#include "platform/classlib/Image.h"
#include "platform/classlib/JPEGImage.h"
#include "platform/classlib/Layout.h"
#include "platform/classlib/Picture.h"
#include "platform/system/Handles.h"
#include "ui/pQuarvineZELBRIK.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace bannerink {

inline int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// A top-down 32-bit picture of `width` x `height` that `draw` paints into a memory DC.
class Drawing {
public:
    Drawing(int width, int height, const std::function<void(HDC)>& draw) : width_(width)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dib_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        UniqueMemoryDc mem(CreateCompatibleDC(nullptr));
        if (!dib_ || !mem || !bits) return;
        {
            SelectGuard select(mem.get(), dib_.get());
            draw(mem.get());
        }
        GdiFlush();
        bits_ = static_cast<const std::uint32_t*>(bits);
    }
    bool Drawn() const { return bits_ != nullptr; }
    COLORREF At(int x, int y) const
    {
        const std::uint32_t p = bits_[y * width_ + x];
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }

private:
    UniqueBitmap dib_;
    const std::uint32_t* bits_ = nullptr;
    int width_;
};

// What the main window's banner picture holds in true colour, whatever the screen: ink (the
// title, the marks) and paper.
inline Drawing TrueColourBanner()
{
    return Drawing(wndQuarvine->fundo->Width(), wndQuarvine->fundo->Height(), [](HDC dc) {
        const TJPEGPixelFormat saved = TJPEGImage::DefaultPixelFormat();
        TJPEGImage::SetDefaultPixelFormat(pf24bit);
        std::vector<std::uint8_t> stream = LoadRcData("BANNER");
        TPicture picture;
        picture.LoadFromStream(stream.data(), stream.size());
        TJPEGImage::SetDefaultPixelFormat(saved);
        picture.Draw(dc, 0, 0);
    });
}

// Within `r` of the window, most of the pixels that are ink in `truth` (the banner's true colours)
// are shown far from the paper's commonest colour there.
template <class Shown>
void ExpectInkStandsApart(const Shown& shown, const Drawing& truth, const TImage& banner, const char* what, const RECT& r)
{
    SCOPED_TRACE(what);
    std::map<COLORREF, int> paper;
    std::vector<COLORREF> ink;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const int l = Luma(truth.At(x - banner.Left(), y - banner.Top()));
            if (l < 170) ink.push_back(shown.Pixel(x, y));
            else if (l > 215) ++paper[shown.Pixel(x, y)];
        }
    ASSERT_GT(ink.size(), 8u) << "no ink in the picture there";
    ASSERT_FALSE(paper.empty());
    const COLORREF ground =
        std::max_element(paper.begin(), paper.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    const auto apart = std::count_if(ink.begin(), ink.end(), [&](COLORREF c) { return std::abs(Luma(c) - Luma(ground)) > 40; });
    EXPECT_GE(apart * 10, static_cast<long>(ink.size()) * 6)
        << apart << " of " << ink.size() << " pixels stand apart from the banner's " << std::hex << ground;
}

// The main window's banner title and its minimize and close marks all stand apart from it.
template <class Shown>
void ExpectTitleAndMarksStandApart(const Shown& shown, const Drawing& truth)
{
    const TImage& banner = *wndQuarvine->fundo;
    const RECT title{banner.Left(), banner.Top(), banner.Left() + 190, banner.Top() + banner.Height()};
    ExpectInkStandsApart(shown, truth, banner, "title", title);
    ExpectInkStandsApart(shown, truth, banner, "minimize mark", wndQuarvine->minimizar->BoundsRect());
    ExpectInkStandsApart(shown, truth, banner, "close mark", wndQuarvine->fechar->BoundsRect());
}

// The light-grey outline of `c` (moved in by `inset`) shows grey apart from the white around it:
// every pixel of each side white or grey, and grey on many of them.
template <class Shown>
void ExpectGreyOutline(const Shown& shown, const char* what, const TControl& c, int inset = 0)
{
    SCOPED_TRACE(what);
    RECT box = c.BoundsRect();
    InflateRect(&box, -inset, -inset);
    for (const RECT& s : dialogs::OutlineSides(box)) {
        SCOPED_TRACE(testing::Message() << "side at " << s.left << "," << s.top);
        int len = 0, ink = 0, tinted = 0;
        COLORREF example = 0;
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = s.left; x < s.right; ++x, ++len) {
                const COLORREF p = shown.Pixel(x, y);
                if (p == RGB(255, 255, 255)) continue;
                ++ink;
                if (!(GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p))) ++tinted, example = p;
            }
        EXPECT_GT(ink, len / 4);
        EXPECT_EQ(0, tinted) << "pixels of the edge not grey, e.g. " << std::hex << example;
    }
}

}  // namespace bannerink
