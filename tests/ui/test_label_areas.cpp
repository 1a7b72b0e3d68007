// Every label of every window reacts to the mouse (its click and its cursor) where its text is
// drawn, at the system's DPI: this program runs at 96 dpi and again in prefixes at 120 and 144 dpi,
// where Wine's Tahoma draws some sizes narrower than their measure.
#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "support/UiDriver.h"
#include "ui/backup.h"
#include "ui/pQuarvineZELBRIK.h"
#include "ui/sobre.h"

namespace {

// How far the area may reach past the text's last pixel: the pen's end after the last glyph, a
// fifth of the font's height at most (the fault it guards against was half the height and more).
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
