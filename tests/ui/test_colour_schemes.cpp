#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "platform/classlib/HighContrast.h"
#include "ui/backup.h"
#include "ui/sobre.h"
#include <map>

// The windows under a colour scheme of the user's that is not a high-contrast one: a dark scheme
// chosen as colours only (Windows' Display Properties can do that, and under Wine high contrast
// is never reported on). Every text must still show against what lies under it.

namespace {

// A dark scheme while it lives: white text on black windows and buttons, high contrast off.
// Put back as it was.
class DarkColours {
public:
    DarkColours()
    {
        for (std::size_t i = 0; i < std::size(kIndices); ++i) saved_[i] = GetSysColor(kIndices[i]);
        const COLORREF scheme[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)};
        SetSysColors(static_cast<int>(std::size(kIndices)), kIndices, scheme);
        HighContrastOn = [] { return false; };
        Changed();
    }
    ~DarkColours()
    {
        SetSysColors(static_cast<int>(std::size(kIndices)), kIndices, saved_);
        HighContrastOn = original_;
        Changed();
    }
    DarkColours(const DarkColours&) = delete;
    DarkColours& operator=(const DarkColours&) = delete;

private:
    static void Changed()
    {
        for (TComponent* c : Application.Components())
            if (auto* f = dynamic_cast<TForm*>(c); f && f->Handle()) {
                SendMessageW(f->Handle(), WM_SYSCOLORCHANGE, 0, 0);
                RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
        ui::Pump(200);
    }
    static constexpr int kIndices[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT};
    COLORREF saved_[std::size(kIndices)]{};
    bool (*original_)() = HighContrastOn;
};

int Luma(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }

// Pixels in r (window coordinates) that stand out from the colour most of r has: a text's ink.
int Ink(const ui::Capture& shot, const RECT& r)
{
    std::map<COLORREF, int> seen;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) ++seen[shot.Pixel(x, y)];
    COLORREF ground = 0;
    int most = 0;
    for (const auto& [c, n] : seen)
        if (n > most) ground = c, most = n;
    return shot.Count(r.left, r.top, r.right, r.bottom,
                      [&](COLORREF p) { return std::abs(Luma(p) - Luma(ground)) >= 48; });
}

// Every caption of the form, labels and check boxes, shows as ink on its background.
void ExpectEveryTextShows(TForm& form, const ui::Capture& shot)
{
    POINT origin{0, 0};
    ClientToScreen(form.Handle(), &origin);
    RECT frame;
    GetWindowRect(form.Handle(), &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    for (TControl* c : form.Controls()) {
        RECT r{};
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            if (label->Caption().empty()) continue;
            r = label->HitRect();
        } else if (auto* box = dynamic_cast<TCheckBox*>(c)) {
            r = ui::RectIn(form.Handle(), box->Handle());
            r.left += 16;  // the caption, right of the box's mark
        } else {
            continue;
        }
        OffsetRect(&r, dx, dy);
        EXPECT_GE(Ink(shot, r), 10) << c->Name() << " \"" << c->Caption() << "\" does not show";
    }
}

class ColourSchemes : public MainWindowTest {};

}

TEST_F(ColourSchemes, ADarkSchemeWithoutHighContrastLeavesEveryTextShowing)
{
    {
        SCOPED_TRACE("the program's own colours first");
        ExpectEveryTextShows(*wndQuarvine, ui::Capture(Main()));
    }
    DarkColours dark;
    ui::Capture main(Main());
    {
        SCOPED_TRACE("main window");
        ExpectEveryTextShows(*wndQuarvine, main);
    }
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        SCOPED_TRACE("About dialog");
        ui::Pump(200);
        ExpectEveryTextShows(d, ui::Capture(d.Handle()));
    }));
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        SCOPED_TRACE("Restore dialog");
        ui::Pump(200);
        ExpectEveryTextShows(d, ui::Capture(d.Handle()));
    }));
    if (HasFailure()) main.SaveBmp("dark-scheme-main.bmp");
}
