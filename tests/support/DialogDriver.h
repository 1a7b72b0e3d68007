#pragma once
#include "support/gtest.h"
#include "support/Pictures.h"
#include "support/UiDriver.h"
#include "platform/classlib/Forms.h"
#include "platform/system/TextExtent.h"
#include "ui/ModalDialog.h"
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <typeinfo>

// Helpers for the dialog tests: acting inside a modal showing, and checking a loaded form (a
// dialog or the main window) against its layout table.
namespace dialogs {

// Calls `open` (a click on the main window, or ShowDialog itself), which returns only once the
// dialog it shows has closed; `inside` runs in the dialog's own loop as soon as the dialog held in
// `global` is on screen. A dialog that `inside` leaves open is closed after it, so a failing test
// cannot hang. True when `inside` ran.
template <class TDialog>
bool WhileShown(TDialog*& global, const std::function<void()>& open, const std::function<void(TDialog&)>& inside)
{
    bool ran = false;
    // Shown, and activated by the window manager, whose answer may come late on a loaded machine
    // (a dialog that is never made active is worked once some 5 s of polls have passed).
    int polls = 0;
    const UINT_PTR step = ui::WhenReady([&] { return global && global->Visible() && (GetActiveWindow() == global->Handle() || ++polls > 250); },
                  [&] {
                      ran = true;
                      TDialog* dialog = global;
                      inside(*dialog);
                      if (global == dialog && dialog->Modal() && dialog->ModalResult() == mrNone) dialog->Close();
                  },
                  30000);
    open();
    ui::PumpUntil([&] { return ran; }, 10000);  // a click may be handled late on a loaded machine
    ui::CancelWhenReady(step);
    return ran;
}

// Shows the dialog as the main window does and works it from inside.
template <class TDialog>
bool WhileShown(TDialog*& global, const std::function<void(TDialog&)>& inside)
{
    return WhileShown<TDialog>(global, [&] { ShowDialog(global); }, inside);
}

// What a dialog shows once it is on the screen and painted: two captures in a row that agree and
// show its blue "X" (until then a capture shows the window beneath it). `shown` is left holding
// that picture, for comparing later ones with. False when it never came.
template <class TDialog>
bool WaitUntilPainted(TDialog& d, ui::Capture& shown, int timeoutMs = 15000)
{
    const RECT x = d.Label5->BoundsRect();
    shown = ui::Capture(d.Handle());
    return ui::PumpUntil([&] {
        ui::Capture now(d.Handle());
        const bool settled = now.SamePixels(shown) &&
                             now.Count(x.left, x.top, x.right, x.bottom, [](COLORREF c) { return c == RGB(0, 0, 255); }) > 0;
        shown = now;
        return settled;
    }, timeoutMs);
}

inline const char* ClassName(TComponent* c)
{
    if (dynamic_cast<TShape*>(c)) return "TShape";
    if (dynamic_cast<TImage*>(c)) return "TImage";
    if (dynamic_cast<TLabel*>(c)) return "TLabel";
    if (dynamic_cast<TButton*>(c)) return "TButton";
    if (dynamic_cast<TCheckBox*>(c)) return "TCheckBox";
    if (dynamic_cast<TProgressBar*>(c)) return "TProgressBar";
    if (dynamic_cast<TTimer*>(c)) return "TTimer";
    return typeid(*c).name();
}

// How wide a control's caption shows: its advance, or as far as its pixels go when they reach
// further (drawn here as labels draw, into a bitmap of its own; `layoutWidth` as DrawTextOn takes it).
inline int DrawnTextWidth(const TControl& c, int layoutWidth = 0)
{
    const WideText t = Widen(c.Caption());
    SIZE sz{};
    {
        testpics::Canvas probe(1, 1);
        SelectGuard g(probe.DC(), c.Font().Handle());
        GetTextExtentPoint32W(probe.DC(), t.c_str(), static_cast<int>(t.size()), &sz);
    }
    testpics::Canvas canvas(sz.cx + 60, sz.cy + 20);
    SelectGuard g(canvas.DC(), c.Font().Handle());
    SetBkMode(canvas.DC(), TRANSPARENT);
    RECT all{0, 0, canvas.Width(), canvas.Height()};
    DrawTextOn(canvas.DC(), t, all, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP, layoutWidth);
    GdiFlush();
    int right = sz.cx;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.At(x, y) != testpics::Rgb{255, 255, 255}) right = std::max(right, x + 1);
    return right;
}

// One component of a layout table, in creation order.
struct LayoutRow {
    const char* name;
    const char* cls;
    int left, top, width, height;
    const char* caption;  // null: none, or not fixed by the table
    int fontHeight;       // 0: no font of its own
    unsigned fontStyle;
    TColor fontColor;
    TCursor cursor;
    int tabOrder;  // -1: not a tab stop
};

// Checks the form's components, in order, against the table. Labels size themselves to the
// rectangle their text shows in, so their width is that, within `labelSlack` of the table's
// (Wine's Tahoma draws a few pixels off Windows').
inline void ExpectLayout(TForm& form, std::span<const LayoutRow> rows, int labelSlack = 6)
{
    const auto& comps = form.Components();
    ASSERT_EQ(rows.size(), comps.size());
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const LayoutRow& row = rows[i];
        TComponent* c = comps[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.name, c->Name());
        EXPECT_STREQ(row.cls, ClassName(c));
        auto* ctl = dynamic_cast<TControl*>(c);
        if (!ctl) continue;
        EXPECT_EQ(row.left, ctl->Left());
        EXPECT_EQ(row.top, ctl->Top());
        EXPECT_EQ(row.height, ctl->Height());
        EXPECT_EQ(row.cursor, ctl->Cursor());
        if (auto* label = dynamic_cast<TLabel*>(ctl)) {
            EXPECT_EQ(DrawnTextWidth(*ctl, label->LayoutWidth()), ctl->Width());
            EXPECT_NEAR(row.width, ctl->Width(), labelSlack);
            EXPECT_TRUE(label->Transparent());
        } else {
            EXPECT_EQ(row.width, ctl->Width());
        }
        if (row.caption) {
            EXPECT_EQ(row.caption, ctl->Caption());
        }
        if (row.fontHeight) {
            EXPECT_EQ("Tahoma", ctl->Font().Name());
            EXPECT_EQ(row.fontHeight, ctl->Font().Height());
            EXPECT_EQ(row.fontStyle, ctl->Font().Style());
            EXPECT_EQ(row.fontColor, ctl->Font().Color());
            EXPECT_EQ(ANSI_CHARSET, ctl->Font().Charset());
        }
        if (auto* w = dynamic_cast<TWinControl*>(ctl)) {
            EXPECT_EQ(row.tabOrder >= 0, w->TabStop());
            if (row.tabOrder >= 0) {
                EXPECT_EQ(row.tabOrder, w->TabOrder());
            }
            RECT r;
            GetWindowRect(w->Handle(), &r);
            MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_EQ(row.left, r.left);
            EXPECT_EQ(row.top, r.top);
            EXPECT_EQ(row.width, r.right - r.left);
            EXPECT_EQ(row.height, r.bottom - r.top);
            if (row.caption) {
                wchar_t text[128];
                int n = GetWindowTextW(w->Handle(), text, 128);
                EXPECT_EQ(row.caption, Narrow(text, n));
            }
        }
    }
}

// The settings every dialog window shares: borderless, no caption, owned by `owner`, the window
// it was opened from (so the window manager keeps it above that one, and it has no taskbar button
// of its own), of the given client size, centred on the desktop.
inline void ExpectDialogWindow(TForm& form, const char* name, int width, int height, HWND owner)
{
    EXPECT_EQ(name, form.Name());
    EXPECT_EQ("", form.Caption());
    EXPECT_EQ(bsNone, form.BorderStyle());
    EXPECT_EQ(poDesktopCenter, form.Position());
    EXPECT_EQ(clBtnFace, form.Color());
    EXPECT_EQ("MS Sans Serif", form.Font().Name());
    EXPECT_EQ(-11, form.Font().Height());
    HWND h = form.Handle();
    EXPECT_EQ(0, GetWindowLongW(h, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(0, GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(owner, GetWindow(h, GW_OWNER));
    // Its window's text is its heading, which no frame shows but screen readers read.
    auto* heading = dynamic_cast<TLabel*>(form.FindComponent("Label1"));
    ASSERT_NE(nullptr, heading);
    wchar_t text[64];
    const int n = GetWindowTextW(h, text, 64);
    EXPECT_EQ(heading->Caption(), Narrow(text, n));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(width, r.right);
    EXPECT_EQ(height, r.bottom);
    // Centred on the desktop, once the window manager has answered: openbox may report the window
    // at (0,0) before the program's own position holds.
    const POINT centred{std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2),
                        std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2)};
    ui::PumpUntil([&] {
        GetWindowRect(h, &r);
        return r.left == centred.x && r.top == centred.y;
    }, 5000);
    GetWindowRect(h, &r);
    EXPECT_EQ(width, r.right - r.left);
    EXPECT_EQ(height, r.bottom - r.top);
    EXPECT_EQ(centred.x, r.left);
    EXPECT_EQ(centred.y, r.top);
}

// Where a label's text shows in a capture of its form: the box around the pixels of its colour in
// its rows, from a little left of it to well past its right edge. Empty when none.
inline RECT InkOf(const ui::Capture& cap, const TLabel& label)
{
    const COLORREF ink = ColorToRGB(label.Font().Color());
    const RECT b = label.BoundsRect();
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = std::max<int>(0, b.left - 4); x < std::min<int>(cap.Width(), b.right + 12); ++x)
            if (cap.Pixel(x, y) == ink) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left == INT_MAX ? RECT{0, 0, 0, 0} : box;
}

// Every label with a text reacts to the mouse exactly where it shows: all of its pixels lie in
// its bounds, which its click and cursor use; a clickable one shows the hand over its last column
// of pixels and the arrow right past its bounds. `cap` shows the form without a border.
inline void ExpectLabelsReactWhereTheyShow(TForm& form, const ui::Capture& cap)
{
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND), arrow = LoadCursorA(nullptr, IDC_ARROW);
    int checked = 0;
    for (TControl* c : form.Controls()) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (!label || label->Caption().empty()) continue;
        SCOPED_TRACE(label->Name());
        const RECT b = label->BoundsRect(), ink = InkOf(cap, *label);
        ASSERT_LT(ink.left, ink.right) << "no pixels of its colour";
        EXPECT_GE(ink.left, b.left);
        EXPECT_GE(ink.top, b.top);
        EXPECT_LE(ink.right, b.right) << "its text shows past where it reacts";
        EXPECT_LE(ink.bottom, b.bottom);
        ++checked;
        if (label->Cursor() != crHandPoint) continue;
        const int y = (ink.top + ink.bottom) / 2;
        EXPECT_EQ(hand, ui::CursorAt(form.Handle(), ink.right - 1, y));
        EXPECT_EQ(hand, ui::CursorAt(form.Handle(), b.right - 1, y));
        EXPECT_EQ(arrow, ui::CursorAt(form.Handle(), b.right, y));
    }
    EXPECT_GT(checked, 0);
}

// A shape's pen and brush.
inline void ExpectShape(const TShape& s, COLORREF pen, TPenStyle style, int width, TColor brush)
{
    SCOPED_TRACE(s.Name());
    EXPECT_EQ(pen, ColorToRGB(s.PenColor()));
    EXPECT_EQ(style, s.PenStyle());
    EXPECT_EQ(width, s.PenWidth());
    EXPECT_EQ(brush, s.BrushColor());
}

// The shape a dialog draws its edge with: the whole window, a 2-pixel dashed light grey on white.
inline void ExpectDialogEdgeShape(const TShape& s)
{
    EXPECT_EQ(alClient, s.Align()) << s.Name();
    ExpectShape(s, RGB(210, 210, 210), psDash, 2, clWhite);
}

// A pixel test for Capture::Count: within `tolerance` of `want` on every channel.
inline std::function<bool(COLORREF)> ColourNear(COLORREF want, int tolerance)
{
    return [=](COLORREF c) { return ui::Near(c, want, tolerance); };
}

// The four 1-pixel sides of `box`: top, bottom, left, right.
inline std::array<RECT, 4> OutlineSides(RECT box)
{
    return {{{box.left, box.top, box.right, box.top + 1},
             {box.left, box.bottom - 1, box.right, box.bottom},
             {box.left, box.top, box.left + 1, box.bottom},
             {box.right - 1, box.top, box.right, box.bottom}}};
}

// A dashed or dotted 1-pixel outline of `box` (window coordinates) on white: each side holds only
// `ink` and white, ink on more than 1/inkShare of its pixels and white on more than 1/gapShare.
inline void ExpectBrokenOutline(const ui::Capture& cap, RECT box, COLORREF ink, int inkShare, int gapShare)
{
    for (const RECT& s : OutlineSides(box)) {
        SCOPED_TRACE(testing::Message() << "side at " << s.left << "," << s.top);
        const int len = (s.right - s.left) * (s.bottom - s.top);
        const int inked = cap.Count(s.left, s.top, s.right, s.bottom, ColourNear(ink, 0));
        const int gaps = cap.Count(s.left, s.top, s.right, s.bottom, ColourNear(RGB(255, 255, 255), 0));
        EXPECT_GT(inked, len / inkShare);
        EXPECT_GT(gaps, len / gapShare);
        EXPECT_EQ(len, inked + gaps);
    }
}

// A 2-pixel solid edge of `colour` all round a window `width` x `height` seen in `cap`, white
// just inside it.
inline void ExpectSolidEdge(const ui::Capture& cap, int width, int height, COLORREF colour)
{
    auto is = [=](COLORREF c) { return c == colour; };
    EXPECT_EQ(2 * width, cap.Count(0, 0, width, 2, is)) << "top";
    EXPECT_EQ(2 * width, cap.Count(0, height - 2, width, height, is)) << "bottom";
    EXPECT_EQ(2 * height, cap.Count(0, 0, 2, height, is)) << "left";
    EXPECT_EQ(2 * height, cap.Count(width - 2, 0, width, height, is)) << "right";
    auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
    EXPECT_EQ(width - 4, cap.Count(2, 2, width - 2, 3, white)) << "inside top";
    EXPECT_EQ(height - 4, cap.Count(width - 3, 2, width - 2, height - 2, white)) << "inside right";
}

}  // namespace dialogs
