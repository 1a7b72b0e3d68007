// The main window as an 8-bit X screen really shows it. Wine's window surfaces keep their own
// colours, and GetNearestColor answers from Wine's colour table, but the X pixels Wine writes are
// looked up in the screen's colour map, which other clients (the window manager, the taskbar,
// another palette program started first) fill: there the banner's realized palette came out one
// solid dark green, or purple after another instance, and the light greys blue. So the pixels are
// read back from the X server (ImageMagick's import). Run on an 8-bit screen as
// ui_test_screen_colours_8bit.
#include "support/MainWindowTest.h"
#include "support/UnixSide.h"
#include "support/DialogDriver.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include "platform/classlib/JPEGImage.h"
#include "ui/backup.h"
#include "ui/sobre.h"

namespace {

// What the X server shows of a window: its pixels read through the screen's colour map.
class ScreenPixels {
public:
    explicit ScreenPixels(HWND window)
    {
        GetWindowRect(window, &at_);
        const std::string geometry = std::to_string(at_.right - at_.left) + "x" + std::to_string(at_.bottom - at_.top) +
                                     "+" + std::to_string(at_.left) + "+" + std::to_string(at_.top);
        std::string ppm;
        if (unixside::Run({"import", "-silent", "-window", "root", "-crop", geometry, "+repage", "-depth", "8", "ppm:-"}, &ppm) != 0) return;
        // "P6 <width> <height> 255" and one white space, then the RGB bytes.
        std::size_t pos = 0;
        auto number = [&] {
            while (pos < ppm.size() && !std::isdigit(static_cast<unsigned char>(ppm[pos]))) ++pos;
            int v = 0;
            while (pos < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[pos]))) v = v * 10 + (ppm[pos++] - '0');
            return v;
        };
        if (ppm.rfind("P6", 0) != 0) return;
        pos = 2;
        const int w = number(), h = number(), max = number();
        ++pos;
        if (max != 255 || ppm.size() < pos + static_cast<std::size_t>(w) * h * 3) return;
        width_ = w;
        height_ = h;
        rgb_.assign(ppm.begin() + static_cast<long>(pos), ppm.begin() + static_cast<long>(pos) + static_cast<long>(w) * h * 3);
    }
    bool Taken() const { return width_ > 0; }
    bool operator==(const ScreenPixels& o) const { return width_ == o.width_ && height_ == o.height_ && rgb_ == o.rgb_; }
    // At client coordinates of the window (which has no border of its own).
    COLORREF Pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        return RGB(static_cast<std::uint8_t>(rgb_[i]), static_cast<std::uint8_t>(rgb_[i + 1]), static_cast<std::uint8_t>(rgb_[i + 2]));
    }

private:
    RECT at_{};
    int width_ = 0, height_ = 0;
    std::string rgb_;
};

// The window as the X server shows it once Wine has sent it all: two reads in a row alike (Wine
// sends a window's pixels to the server a while after they are painted).
ScreenPixels Settled(HWND window)
{
    ScreenPixels last(window);
    for (int i = 0; i < 50; ++i) {
        ui::Pump(100);
        ScreenPixels next(window);
        if (next.Taken() && next == last) return next;
        last = std::move(next);
    }
    return last;
}

int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// The main window alone, or after another instance of the program has realized its palette
// first (its window off to a corner, clear of this one).
class ScreenColours : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) {
            first_ = std::make_unique<ui::Program>(SW_SHOWNOACTIVATE, "", "", "first");
            ASSERT_TRUE(first_->Started());
            const HWND w = first_->WaitForWindow(15000);
            ASSERT_TRUE(w) << "the first instance shows no window";
            SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
            ui::PumpUntil([&] {
                RECT r;
                GetWindowRect(w, &r);
                return r.left == 0 && r.top == 0;
            }, 5000);
        }
        MainWindowTest::SetUp();
    }
    std::unique_ptr<ui::Program> first_;
};

// The banner's title and its minimize and close marks stand apart from the banner around them
// on the screen: most of the pixels that are ink in the picture are far from the paper's commonest
// colour there.
TEST_P(ScreenColours, TheBannersTitleAndMarksStandApartFromIt)
{
    const TImage& banner = *wndQuarvine->fundo;
    ASSERT_EQ(wndQuarvine->ScaleNum(), wndQuarvine->ScaleDen()) << "for the layout's own DPI";
    const int w = banner.Width(), h = banner.Height();
    // What the picture holds, in true colour: ink (the title, the marks) and paper.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc mem(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dib && mem && bits);
    {
        SelectGuard select(mem.get(), dib.get());
        const TJPEGPixelFormat saved = TJPEGImage::DefaultPixelFormat();
        TJPEGImage::SetDefaultPixelFormat(pf24bit);
        std::vector<std::uint8_t> stream = LoadRcData("BANNER");
        TPicture picture;
        picture.LoadFromStream(stream.data(), stream.size());
        TJPEGImage::SetDefaultPixelFormat(saved);
        picture.Draw(mem.get(), 0, 0);
    }
    GdiFlush();
    const auto* truth = static_cast<const std::uint32_t*>(bits);
    InvalidateRect(Main(), nullptr, FALSE);
    UpdateWindow(Main());
    ui::Pump(300);
    const ScreenPixels shown = Settled(Main());
    ASSERT_TRUE(shown.Taken()) << "import read nothing from the screen";
    auto region = [&](const char* what, const RECT& r) {
        SCOPED_TRACE(what);
        std::map<COLORREF, int> paper;
        std::vector<COLORREF> ink;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = truth[(y - banner.Top()) * w + (x - banner.Left())];
                const int l = Luma(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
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
    };
    region("title", RECT{banner.Left(), banner.Top(), banner.Left() + 190, banner.Top() + h});
    region("minimize mark", wndQuarvine->minimizar->BoundsRect());
    region("close mark", wndQuarvine->fechar->BoundsRect());
}

// The light-grey dashed and dotted edges show grey on the screen: every pixel of the outline white
// or grey, and grey on many of them.
void ExpectGreyOutline(const ScreenPixels& shown, const char* what, const TControl& c, int inset = 0)
{
    SCOPED_TRACE(what);
    RECT box = c.BoundsRect();
    InflateRect(&box, -inset, -inset);
    const RECT sides[] = {{box.left, box.top, box.right, box.top + 1},
                          {box.left, box.bottom - 1, box.right, box.bottom},
                          {box.left, box.top, box.left + 1, box.bottom},
                          {box.right - 1, box.top, box.right, box.bottom}};
    for (const RECT& s : sides) {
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

TEST_P(ScreenColours, TheGreyEdgesShowGrey)
{
    ASSERT_EQ(wndQuarvine->ScaleNum(), wndQuarvine->ScaleDen()) << "for the layout's own DPI";
    InvalidateRect(Main(), nullptr, FALSE);
    UpdateWindow(Main());
    ui::Pump(300);
    {
        const ScreenPixels shown = Settled(Main());
        ASSERT_TRUE(shown.Taken()) << "import read nothing from the screen";
        ExpectGreyOutline(shown, "main window's dashed edge", *wndQuarvine->Shape2);
        ExpectGreyOutline(shown, "main window's dotted box", *wndQuarvine->Shape1);
    }
    EXPECT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        ui::Capture painted(nullptr);
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, painted)) << "the Restore dialog is not on the screen";
        const ScreenPixels shown = Settled(d.Handle());
        ASSERT_TRUE(shown.Taken());
        ExpectGreyOutline(shown, "Restore dialog's edge", *d.Shape1);
        ExpectGreyOutline(shown, "Restore dialog's edge, inner row", *d.Shape1, 1);
        ExpectGreyOutline(shown, "Restore dialog's dotted box", *d.Shape2);
    }));
    EXPECT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::Capture painted(nullptr);
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, painted)) << "the About dialog is not on the screen";
        const ScreenPixels shown = Settled(d.Handle());
        ASSERT_TRUE(shown.Taken());
        ExpectGreyOutline(shown, "About dialog's edge", *d.Shape1);
        ExpectGreyOutline(shown, "About dialog's edge, inner row", *d.Shape1, 1);
    }));
}

INSTANTIATE_TEST_SUITE_P(Started, ScreenColours, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "AfterAnotherInstance" : "Alone");
});

}  // namespace
