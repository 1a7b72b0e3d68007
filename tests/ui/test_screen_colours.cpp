// The main window as an 8-bit X screen really shows it. Wine's window surfaces keep their own
// colours, and GetNearestColor answers from Wine's colour table, but the X pixels Wine writes are
// looked up in the screen's colour map, which other clients (the window manager, the taskbar,
// another palette program started first) fill: there the banner's realized palette came out one
// solid dark green, or purple after another instance, and the light greys blue. So the pixels are
// read back from the X server (ImageMagick's import). Run on an 8-bit screen as
// ui_test_screen_colours_8bit.
#include "support/MainWindowTest.h"
#include "support/UnixSide.h"
#include "support/BannerInk.h"
#include "support/DialogDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include "platform/classlib/JPEGImage.h"
#include "ui/backup.h"
#include "ui/sobre.h"

namespace {

using bannerink::ExpectGreyOutline;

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
    ASSERT_EQ(wndQuarvine->ScaleNum(), wndQuarvine->ScaleDen()) << "for the layout's own DPI";
    const bannerink::Drawing truth = bannerink::TrueColourBanner();
    ASSERT_TRUE(truth.Drawn());
    InvalidateRect(Main(), nullptr, FALSE);
    UpdateWindow(Main());
    ui::Pump(300);
    const ScreenPixels shown = Settled(Main());
    ASSERT_TRUE(shown.Taken()) << "import read nothing from the screen";
    bannerink::ExpectTitleAndMarksStandApart(shown, truth);
}

// The light-grey dashed and dotted edges show grey on the screen: every pixel of the outline white
// or grey, and grey on many of them.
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
