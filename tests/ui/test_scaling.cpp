#include "support/gtest.h"
#include "support/LayoutPoints.h"
#include "support/MainWindowTest.h"
#include "support/UiDriver.h"
#include <climits>

// The main window at the system's DPI, whatever it is: this program runs at 96 dpi and again in
// prefixes at 120 and 144 dpi. Places, sizes and fonts scale by DPI/96, and so does the banner
// picture, drawn stretched and smoothed, so that its glyphs stay under their hotspots and no label
// covers its lettering or its glyphs.

namespace {

class Scaled : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RecordProperty("dpi", Screen.PixelsPerInch());
    }
    static int S(int v) { return MulDiv(v, Screen.PixelsPerInch(), 96); }
    static RECT Scaled96(int left, int top, int width, int height)
    {
        return RECT{S(left), S(top), S(left) + S(width), S(top) + S(height)};
    }
};

// What the banner shows, read from the screen.
struct Banner {
    RECT lettering{INT_MAX, INT_MAX, INT_MIN, INT_MIN};  // the bluish title
    RECT bar{INT_MAX, INT_MAX, INT_MIN, INT_MIN};        // grey pixels left of the gap between the hotspots
    RECT cross{INT_MAX, INT_MAX, INT_MIN, INT_MIN};      // grey pixels right of it
    int barPixels = 0, crossPixels = 0;
};

void Grow(RECT& r, int x, int y)
{
    r.left = std::min<LONG>(r.left, x);
    r.top = std::min<LONG>(r.top, y);
    r.right = std::max<LONG>(r.right, x + 1);
    r.bottom = std::max<LONG>(r.bottom, y + 1);
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT i;
    return IntersectRect(&i, &a, &b) != FALSE;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST_F(Scaled, TheWindowTheBannerAndTheHotspotsScaleWithTheDpi)
{
    RECT client;
    GetClientRect(Main(), &client);
    EXPECT_EQ(S(408), client.right);
    EXPECT_EQ(S(273), client.bottom);
    const TImage& banner = *wndQuarvine->fundo;
    EXPECT_EQ(S(8), banner.Left());
    EXPECT_EQ(S(8), banner.Top());
    EXPECT_EQ(S(393), banner.Width());
    EXPECT_EQ(S(37), banner.Height());
    const RECT minimize = wndQuarvine->minimizar->BoundsRect(), minimizeWanted = Scaled96(352, 16, 17, 17);
    const RECT close = wndQuarvine->fechar->BoundsRect(), closeWanted = Scaled96(376, 8, 17, 33);
    EXPECT_TRUE(EqualRect(&minimize, &minimizeWanted)) << Text(minimize);
    EXPECT_TRUE(EqualRect(&close, &closeWanted)) << Text(close);
    EXPECT_EQ(S(-12), wndQuarvine->Label2->Font().Height());
}

TEST_F(Scaled, TheBannerFillsItsPlaceWithItsGlyphsUnderTheHotspotsAndNoLabelOnThem)
{
    ui::Pump(100);
    const ui::Capture cap(Main());
    const RECT b = wndQuarvine->fundo->BoundsRect();
    const RECT minimize = wndQuarvine->minimizar->BoundsRect(), close = wndQuarvine->fechar->BoundsRect();
    const TLabel& version = *wndQuarvine->Label1;
    const TLabel& about = *wndQuarvine->Label2;
    auto grey = [](COLORREF c) { return GetGValue(c) < 200 && std::abs(GetRValue(c) - GetBValue(c)) < 25; };
    auto bluish = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 50 && c != RGB(0, 0, 255); };

    // The gradient right to the banner's scaled edges, white beyond them.
    EXPECT_TRUE(ui::Near(RGB(250, 255, 249), cap.Pixel(b.left + S(330), b.top), 6));
    EXPECT_TRUE(ui::Near(RGB(239, 252, 232), cap.Pixel(b.left + S(330), b.bottom - 1), 6));
    EXPECT_TRUE(ui::Near(RGB(245, 253, 240), cap.Pixel(b.right - 1, b.top + S(5)), 8));
    EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(b.left + S(330), b.bottom));
    EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(b.right, b.top + S(20)));

    Banner seen;
    const int gap = (minimize.right + close.left) / 2;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const COLORREF c = cap.Pixel(x, y);
            POINT p{x, y};
            const RECT v = version.BoundsRect(), a = about.BoundsRect();
            if (PtInRect(&v, p) || PtInRect(&a, p)) continue;  // the labels' own pixels
            if (bluish(c)) Grow(seen.lettering, x, y);
            if (x >= b.left + S(340) && grey(c)) {
                if (x < gap) {
                    Grow(seen.bar, x, y);
                    ++seen.barPixels;
                } else {
                    Grow(seen.cross, x, y);
                    ++seen.crossPixels;
                }
            }
        }
    SCOPED_TRACE("lettering " + Text(seen.lettering) + ", bar " + Text(seen.bar) + ", cross " + Text(seen.cross));
    // The glyphs, about as big as the scale makes them, each wholly under its hotspot.
    const int scale2 = S(S(100));  // 10000 times the square of the scale
    EXPECT_GE(seen.barPixels * 10000, 12 * scale2 * 6 / 10);
    EXPECT_GE(seen.crossPixels * 10000, 25 * scale2 * 6 / 10);
    RECT inside;
    EXPECT_TRUE(IntersectRect(&inside, &seen.bar, &minimize) && EqualRect(&inside, &seen.bar)) << Text(minimize);
    EXPECT_TRUE(IntersectRect(&inside, &seen.cross, &close) && EqualRect(&inside, &seen.cross)) << Text(close);
    // The lettering spans the left of the banner, as the picture has it.
    EXPECT_LE(seen.lettering.left, b.left + S(10));
    EXPECT_GE(seen.lettering.right, b.left + S(175));
    // No label on the lettering, the glyphs or the hotspots.
    for (const TLabel* l : {&version, &about}) {
        SCOPED_TRACE(l->Name() + " at " + Text(l->BoundsRect()));
        for (const RECT& r : {seen.lettering, seen.bar, seen.cross, minimize, close})
            EXPECT_FALSE(Overlap(l->BoundsRect(), r)) << Text(r);
    }
}

TEST_F(Scaled, TheHandShowsOverTheGlyphsAndTheMinimizeGlyphMinimizes)
{
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    const RECT minimize = wndQuarvine->minimizar->BoundsRect(), close = wndQuarvine->fechar->BoundsRect();
    // Where the picture draws the glyphs (bar columns 353-357 rows 19-21, cross 372-382 / 12-24 of
    // the picture, which is the banner's size at 96 dpi), stretched over the banner's scaled place.
    const RECT picture = layout::Main(96).Rect("fundo"), shown = layout::Main().Rect("fundo");
    auto onBanner = [&](int x, int y) {
        return POINT{shown.left + MulDiv(x, shown.right - shown.left, picture.right - picture.left),
                     shown.top + MulDiv(y, shown.bottom - shown.top, picture.bottom - picture.top)};
    };
    const POINT bar = onBanner(355, 20), cross = onBanner(377, 18);
    EXPECT_TRUE(PtInRect(&minimize, bar));
    EXPECT_TRUE(PtInRect(&close, cross));
    EXPECT_EQ(hand, ui::CursorAt(Main(), bar.x, bar.y));
    EXPECT_EQ(hand, ui::CursorAt(Main(), cross.x, cross.y));
    ui::ClickAt(Main(), bar.x, bar.y);
    ui::Pump(100);
    EXPECT_TRUE(Application.Minimized());
    Application.Restore();
    ui::Pump(100);
    EXPECT_TRUE(wndQuarvine->Visible());
}

// The tests click where the layout puts a control, scaled; that must be where the window has it.
TEST_F(Scaled, TheLayoutPlacesTheTestsClickAreWhereTheWindowHasTheControls)
{
    const layout::FormLayout main = layout::Main();
    TwndQuarvine& w = *wndQuarvine;
    for (const TControl* c : std::initializer_list<const TControl*>{
             w.fundo, w.fechar, w.minimizar, w.Label1, w.Label2, w.txtStatus, w.Label4, w.Shape1, w.ProgressBar1,
             w.btnOtimizar, w.btnBackup, w.cBoot, w.cCache, w.cPrefetch, w.cDefrag}) {
        const RECT laid = main.Rect(c->Name()), has = c->BoundsRect();
        SCOPED_TRACE(c->Name() + ": laid out " + Text(laid) + ", has " + Text(has));
        // A label sizes itself to its text; its place and the point the tests click stay.
        if (dynamic_cast<const TLabel*>(c)) {
            EXPECT_EQ(laid.left, has.left);
            EXPECT_EQ(laid.top, has.top);
            EXPECT_TRUE(PtInRect(&has, main.Centre(c->Name())));
        } else {
            EXPECT_TRUE(EqualRect(&laid, &has));
        }
    }
    const SIZE client = main.ClientSize();
    EXPECT_EQ(client.cx, w.ClientWidth());
    EXPECT_EQ(client.cy, w.ClientHeight());
}
