// The main window on a palette display: the banner decoded to its 236 colours, and its palette
// selected and realized in the window's own device context when the window paints, when it is
// asked for its palette (WM_QUERYNEWPALETTE) and when another window changed the system palette
// (WM_PALETTECHANGED). Under Wine an 8-bit X screen gives no way to see this in pixels (its
// window surfaces show a fixed colour table whatever palette is realized), so the palette calls
// are watched where the painting code makes them, and the pixels are checked on this screen.
#include "support/MainWindowTest.h"
#include "support/BannerInk.h"
#include "support/DialogDriver.h"
#include "support/ReplacedCall.h"

#include <optional>
#include <set>
#include "platform/classlib/JPEGImage.h"
#include "ui/backup.h"
#include "ui/sobre.h"

namespace {

using bannerink::ExpectGreyOutline;

// One call of the painting code: the window of the DC (null for a memory DC), the DC's kind,
// and the palette selected (for a selection) or in the DC (for a realization).
struct PaletteCall {
    bool realize;
    HWND window;
    DWORD dcKind;  // OBJ_DC, OBJ_MEMDC
    HPALETTE palette;
};
std::vector<PaletteCall> gCalls;

HPALETTE WINAPI RecordingSelect(HDC dc, HPALETTE palette, BOOL background)
{
    gCalls.push_back({false, WindowFromDC(dc), GetObjectType(dc), palette});
    return ::SelectPalette(dc, palette, background);
}
UINT WINAPI RecordingRealize(HDC dc)
{
    gCalls.push_back({true, WindowFromDC(dc), GetObjectType(dc), static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL))});
    return ::RealizePalette(dc);
}

// The window's own DCs only, as "select"/"realize"/"restore" against `banner`.
std::vector<std::string> WindowCalls(HWND window, HPALETTE banner)
{
    std::vector<std::string> out;
    for (const PaletteCall& c : gCalls) {
        if (c.window != window || c.dcKind != OBJ_DC) continue;
        if (c.realize) out.push_back(c.palette == banner ? "realize banner" : "realize other");
        else out.push_back(c.palette == banner ? "select banner" : "restore");
    }
    return out;
}

// The main window with its banner decoded for a screen of 8 bits (`pf8bit`) or more, and the
// palette calls recorded.
class PaletteDisplay : public MainWindowTest, public ::testing::WithParamInterface<TJPEGPixelFormat> {
protected:
    void SetUp() override
    {
        ui::StartApplication();
        saved_ = TJPEGImage::DefaultPixelFormat();
        TJPEGImage::SetDefaultPixelFormat(GetParam());
        MainWindowTest::SetUp();
        gCalls.clear();
        select_.emplace(&RecordingSelect);
        realize_.emplace(&RecordingRealize);
    }
    void TearDown() override
    {
        realize_.reset();
        select_.reset();
        MainWindowTest::TearDown();
        TJPEGImage::SetDefaultPixelFormat(saved_);
    }
    static bool Paletted() { return GetParam() == pf8bit; }
    static HPALETTE Banner() { return wndQuarvine->fundo->Picture().Palette(); }
    static void Repaint()
    {
        InvalidateRect(Main(), nullptr, FALSE);
        UpdateWindow(Main());
    }

private:
    TJPEGPixelFormat saved_ = pf24bit;
    std::optional<ReplacedCall<&TSystemCalls::selectPalette>> select_;
    std::optional<ReplacedCall<&TSystemCalls::realizePalette>> realize_;
};

TEST_P(PaletteDisplay, TheFormIsShownWithTheBannersPalette)
{
    if (Paletted()) {
        ASSERT_NE(nullptr, Banner());
        WORD entries = 0;
        ASSERT_EQ(static_cast<int>(sizeof entries), GetObjectW(Banner(), sizeof entries, &entries));
        EXPECT_LE(entries, 236);
        EXPECT_EQ(Banner(), wndQuarvine->Palette());
    } else {
        EXPECT_EQ(nullptr, Banner());
        EXPECT_EQ(nullptr, wndQuarvine->Palette());
    }
}

// Painting: into the window's own DC, realized before the copy and put back after it.
TEST_P(PaletteDisplay, PaintingRealizesThePaletteInTheWindowsOwnDc)
{
    Repaint();
    if (!Paletted()) {
        EXPECT_TRUE(WindowCalls(Main(), Banner()).empty()) << "a palette for a true-colour banner";
        return;
    }
    EXPECT_EQ((std::vector<std::string>{"select banner", "realize banner", "restore"}), WindowCalls(Main(), Banner()));
    // The memory DC the banner is drawn into has it too.
    bool memory = false;
    for (const PaletteCall& c : gCalls) memory |= c.realize && c.dcKind == OBJ_MEMDC && c.palette == Banner();
    EXPECT_TRUE(memory) << "not realized in the memory DC";
}

// The palette messages: realized again in the window's DC, except for the window's own change.
TEST_P(PaletteDisplay, PaletteMessagesRealizeThePaletteInTheWindow)
{
    const struct {
        const char* what;
        UINT msg;
        bool fromItself;
        LRESULT result;  // for a paletted banner; 0 otherwise
        bool realized;
    } cases[] = {
        {"asked for its palette", WM_QUERYNEWPALETTE, false, TRUE, true},
        {"another window changed the palette", WM_PALETTECHANGED, false, 0, true},
        {"the window itself changed it", WM_PALETTECHANGED, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        const HWND changer = c.fromItself ? Main() : Application.Handle();
        const LRESULT r = SendMessageW(Main(), c.msg, c.msg == WM_PALETTECHANGED ? WPARAM(changer) : 0, 0);
        const std::vector<std::string> calls = WindowCalls(Main(), Banner());
        if (Paletted() && c.realized) {
            EXPECT_EQ(c.result, r);
            EXPECT_EQ((std::vector<std::string>{"select banner", "realize banner", "restore"}), calls);
        } else {
            EXPECT_EQ(0, r);
            EXPECT_TRUE(calls.empty()) << calls.size() << " calls";
        }
        ui::Pump(50);
    }
}

// What the window shows of the banner is the picture's own pixels, the dithered palette colours
// for an 8-bit banner, where no other control covers it.
TEST_P(PaletteDisplay, TheWindowShowsTheBannersOwnPixels)
{
    const TImage& banner = *wndQuarvine->fundo;
    const int w = banner.Width(), h = banner.Height();
    ASSERT_EQ(wndQuarvine->ScaleNum(), wndQuarvine->ScaleDen()) << "for the layout's own DPI";

    const bannerink::Drawing own(w, h, [](HDC dc) { wndQuarvine->fundo->Picture().Draw(dc, 0, 0); });
    ASSERT_TRUE(own.Drawn());

    std::set<std::uint32_t> palette;
    if (Paletted()) {
        PALETTEENTRY entries[256];
        const UINT n = GetPaletteEntries(Banner(), 0, 256, entries);
        for (UINT i = 0; i < n; ++i) palette.insert(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    }

    // The controls painted after the banner, over it.
    std::vector<RECT> covered;
    bool after = false;
    for (TControl* c : wndQuarvine->Controls()) {
        if (after && c->Visible()) covered.push_back(c->BoundsRect());
        after |= c == static_cast<const TControl*>(&banner);
    }
    Repaint();
    ui::Pump(100);
    const ui::Capture shown(Main());
    int compared = 0, differ = 0, offPalette = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const POINT at{banner.Left() + x, banner.Top() + y};
            bool hidden = false;
            for (const RECT& r : covered) hidden |= PtInRect(&r, at) != FALSE;
            if (hidden) continue;
            const COLORREF expected = own.At(x, y);
            const COLORREF seen = shown.Pixel(at.x, at.y);
            ++compared;
            differ += seen != expected;
            if (Paletted()) offPalette += palette.count(seen) == 0;
        }
    EXPECT_GT(compared, w * h / 2);
    EXPECT_EQ(0, differ) << "pixels of the banner not as the picture draws them";
    EXPECT_EQ(0, offPalette) << "colours outside the banner's palette";
}

// Whatever the screen: the banner's title and its minimize and close marks stand apart from the
// banner around them. (Wine's 8-bit screens show a few dozen
// colours whatever palette a program realizes; the banner's own palette mapped onto them came
// out one solid colour.) Run on an 8-bit screen as ui_test_palette_8bit.
TEST_F(MainWindowTest, TheBannersTitleAndMarksStandApartFromItOnThisScreen)
{
    ASSERT_EQ(wndQuarvine->ScaleNum(), wndQuarvine->ScaleDen()) << "for the layout's own DPI";
    const bannerink::Drawing truth = bannerink::TrueColourBanner();
    ASSERT_TRUE(truth.Drawn());
    InvalidateRect(Main(), nullptr, FALSE);
    UpdateWindow(Main());
    ui::Pump(200);
    const ui::Capture shown(Main());
    bannerink::ExpectTitleAndMarksStandApart(shown, truth);
}

// Whatever the screen: the light-grey dashed and dotted edges show grey, apart from the white
// around them. (On Wine's 8-bit screens the nearest colour to those greys is the static "money
// green" c0dcc0.) Every pixel of the outline is white or grey, and grey on many of them. Run on
// an 8-bit screen as ui_test_palette_8bit.
TEST_F(MainWindowTest, TheGreyEdgesShowGreyOnThisScreen)
{
    ASSERT_EQ(wndQuarvine->ScaleNum(), wndQuarvine->ScaleDen()) << "for the layout's own DPI";
    InvalidateRect(Main(), nullptr, FALSE);
    UpdateWindow(Main());
    ui::Pump(200);
    {
        const ui::Capture shown(Main());
        ExpectGreyOutline(shown, "main window's dashed edge", *wndQuarvine->Shape2);
        ExpectGreyOutline(shown, "main window's dotted box", *wndQuarvine->Shape1);
    }
    // The 2-pixel edges: both rows of each.
    EXPECT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        ui::Capture shown(nullptr);
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, shown)) << "the Restore dialog is not on the screen";
        ExpectGreyOutline(shown, "Restore dialog's edge", *d.Shape1);
        ExpectGreyOutline(shown, "Restore dialog's edge, inner row", *d.Shape1, 1);
        ExpectGreyOutline(shown, "Restore dialog's dotted box", *d.Shape2);
    }));
    EXPECT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::Capture shown(nullptr);
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, shown)) << "the About dialog is not on the screen";
        ExpectGreyOutline(shown, "About dialog's edge", *d.Shape1);
        ExpectGreyOutline(shown, "About dialog's edge, inner row", *d.Shape1, 1);
    }));
}

INSTANTIATE_TEST_SUITE_P(Decoded, PaletteDisplay, ::testing::Values(pf8bit, pf24bit),
                         [](const ::testing::TestParamInfo<TJPEGPixelFormat>& info) {
                             return std::string(info.param == pf8bit ? "For8Bits" : "For24Bits");
                         });

}  // namespace
