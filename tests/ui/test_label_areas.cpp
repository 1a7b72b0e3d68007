// Every label of every window reacts to the mouse (its click and its cursor) where its text is
// drawn, at the system's DPI: this program runs at 96 dpi and again in prefixes at 120 and 144 dpi,
// where Wine's Tahoma draws some sizes narrower than their measure.
#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "support/Pictures.h"
#include "support/UiDriver.h"
#include "ui/backup.h"
#include "ui/pQuarvineZELBRIK.h"
#include "ui/sobre.h"
#include "platform/system/TextExtent.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// How far the area may reach past the text's last pixel: the pen's end after the last glyph, a
// fifth of the font's height at most (an area half the height wider takes clicks beside the text).
int Bearing(const TLabel& l) { return std::max(3, std::abs(l.Font().Height()) / 5); }

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void ExpectAreasOnTheText(TForm& form)
{
    ui::Pump(200);
    const ui::Capture cap(form.Handle());
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND), arrow = LoadCursorA(nullptr, IDC_ARROW);
    int checked = 0;
    for (TControl* c : form.Controls()) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (!label || label->Caption().empty()) continue;
        const RECT area = label->HitRect(), ink = dialogs::InkOf(cap, *label);
        SCOPED_TRACE(form.Name() + "." + label->Name() + ": area " + Text(area) + ", text " + Text(ink));
        ASSERT_LT(ink.left, ink.right) << "no pixels of its colour";
        // The text lies in the area, and the area ends where the text does.
        EXPECT_GE(ink.left, area.left);
        EXPECT_LE(ink.left - area.left, Bearing(*label));
        EXPECT_LE(ink.right, area.right) << "its text shows past where it reacts";
        EXPECT_LE(area.right - ink.right, Bearing(*label)) << "it reacts past its text";
        EXPECT_GE(ink.top, area.top);
        EXPECT_LE(ink.bottom, area.bottom);
        // Clicks and the cursor are decided by that area.
        const int y = (ink.top + ink.bottom) / 2;
        EXPECT_EQ(label, form.GraphicControlAt(POINT{ink.right - 1, y}));
        EXPECT_NE(label, form.GraphicControlAt(POINT{area.right, y}));
        ++checked;
        if (label->Cursor() != crHandPoint) continue;
        EXPECT_EQ(hand, ui::CursorAt(form.Handle(), ink.left, y));
        EXPECT_EQ(hand, ui::CursorAt(form.Handle(), ink.right - 1, y));
        EXPECT_EQ(arrow, ui::CursorAt(form.Handle(), area.right, y));
    }
    EXPECT_GT(checked, 0);
}

// The pixels of the label's colour in its bounds: its strokes, without their smoothed edges.
int StrokePixels(const ui::Capture& cap, const TLabel& l)
{
    const COLORREF ink = ColorToRGB(l.Font().Color());
    const RECT b = l.BoundsRect();
    return cap.Count(b.left, b.top, b.right, b.bottom, [&](COLORREF c) { return c == ink; });
}

// The same count for the caption drawn in the regular weight of the label's font.
int RegularStrokePixels(const TLabel& l)
{
    TFont regular;
    regular.SetName(l.Font().Name());
    regular.SetHeight(l.Font().Height());
    regular.SetCharset(l.Font().Charset());
    const SIZE size = DrawnTextSize(regular.Handle(), Widen(l.Caption()), DT_SINGLELINE | DT_NOPREFIX);
    testpics::Canvas canvas(size.cx, size.cy);
    SelectGuard sf(canvas.DC(), regular.Handle());
    SetBkMode(canvas.DC(), TRANSPARENT);
    SetTextColor(canvas.DC(), RGB(0, 0, 0));
    RECT r{0, 0, size.cx, size.cy};
    const WideText text = Widen(l.Caption());
    DrawTextW(canvas.DC(), text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    int black = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) black += canvas.At(x, y) == testpics::Rgb{0, 0, 0};
    return black;
}

// The widths the layouts give bold labels' texts (the About dialog's title too, which Wine's
// Tahoma Bold advances 182 pixels where Windows' gave the layout 185).
const std::map<std::string, int> kLayoutWidths = {
    {"Op\xc3\xa7\xc3\xb5" "es", 47}, {"About...", 51}, {"Backups...", 82}, {"X", 13},
    {"Website:", 53}, {"http://www.quarvine.com.br", 183}, {"Quarvine Zelbrik! 1.1a", 185},
};

// Bold labels show bold: strokes clearly heavier than the regular weight's at every size and
// DPI (Wine's own bold Tahoma drew the regular glyphs), the same letters spaced evenly (its wide
// advances around thin letters read "http:// www"), and at 96 dpi the layout's width.
void ExpectBoldLabelsBold(TForm& form)
{
    ui::Pump(200);
    const ui::Capture cap(form.Handle());
    int checked = 0;
    for (TControl* c : form.Controls()) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (!label || label->Caption().empty() || !(label->Font().Style() & fsBold)) continue;
        const int bold = StrokePixels(cap, *label), regular = RegularStrokePixels(*label);
        const RECT ink = dialogs::InkOf(cap, *label);
        SCOPED_TRACE(form.Name() + "." + label->Name() + ": " + std::to_string(bold) + " pixels bold, " +
                     std::to_string(regular) + " regular, inked " + std::to_string(ink.right - ink.left) +
                     " wide");
        EXPECT_GE(bold * 10, regular * 15) << "its strokes are hardly heavier than the regular weight's";
        // No gap between letters much wider than the others: columns without a pixel of the text,
        // its smoothed edges included (anything but the background, the commonest colour there).
        std::map<COLORREF, int> seen;
        for (int y = ink.top; y < ink.bottom; ++y)
            for (int x = ink.left; x < ink.right; ++x) ++seen[cap.Pixel(x, y)];
        const COLORREF background =
            std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
        int gap = 0, widest = 0;
        for (int x = ink.left; x < ink.right; ++x) {
            bool inked = false;
            for (int y = ink.top; y < ink.bottom && !inked; ++y) inked = cap.Pixel(x, y) != background;
            gap = inked ? 0 : gap + 1;
            widest = std::max(widest, gap);
        }
        // (A space and the dots of "..." stand apart by design.)
        const std::string& caption = label->Caption();
        if (caption.find(' ') == std::string::npos && caption.find("...") == std::string::npos) {
            EXPECT_LE(widest, std::max(4, std::abs(label->Font().Height()) / 4)) << "letters spaced apart";
        }
        if (Screen.PixelsPerInch() == 96) {
            const auto layout = kLayoutWidths.find(label->Caption());
            if (layout != kLayoutWidths.end()) {
                EXPECT_NEAR(layout->second, ink.right - ink.left, 2);
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

class LabelAreas : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RecordProperty("dpi", Screen.PixelsPerInch());
    }
};

TEST_F(LabelAreas, OfTheMainWindow) { ExpectAreasOnTheText(*wndQuarvine); }

TEST_F(LabelAreas, OfTheAboutDialog)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) { ExpectAreasOnTheText(d); }));
}

TEST_F(LabelAreas, OfTheRestoreDialog)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) { ExpectAreasOnTheText(d); }));
}

TEST_F(LabelAreas, BoldLabelsOfEveryWindowShowBold)
{
    ExpectBoldLabelsBold(*wndQuarvine);
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) { ExpectBoldLabelsBold(d); }));
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) { ExpectBoldLabelsBold(d); }));
}

// A real click just past the end of "About..." opens nothing; one on its last letters opens it.
TEST_F(LabelAreas, AboutOpensFromItsTextOnly)
{
    const TLabel& about = *wndQuarvine->Label2;
    const RECT area = about.HitRect();
    const int y = (area.top + area.bottom) / 2;
    ui::ClickAt(Main(), area.right + 1, y);
    ui::Pump(300);
    EXPECT_EQ(nullptr, Form1) << "a click past the text opened the About dialog";
    EXPECT_TRUE(dialogs::WhileShown<TForm1>(
        Form1, [&] { ui::ClickAt(Main(), area.right - 2, y); }, [](TForm1&) {}));
}

}  // namespace
