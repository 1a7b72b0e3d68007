#pragma once
#include "support/gtest.h"
#include "support/UiDriver.h"
#include "platform/Forms.h"
#include "ui/ModalDialog.h"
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
    ui::WhenReady([&] { return global && global->Visible(); },
                  [&] {
                      ran = true;
                      TDialog* dialog = global;
                      inside(*dialog);
                      if (global == dialog && dialog->Modal() && dialog->ModalResult() == mrNone) dialog->Close();
                  });
    open();
    ui::PumpUntil([&] { return ran; }, 200);
    return ran;
}

// Shows the dialog as the main window does and works it from inside.
template <class TDialog>
bool WhileShown(TDialog*& global, const std::function<void(TDialog&)>& inside)
{
    return WhileShown<TDialog>(global, [&] { ShowDialog(global); }, inside);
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

inline int TextWidth(const TControl& c)
{
    WindowDc dc(nullptr);
    SelectGuard g(dc.get(), c.Font().Handle());
    WideText t = Widen(c.Caption());
    SIZE sz{};
    GetTextExtentPoint32W(dc.get(), t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cx;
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

// Checks the form's components, in order, against the table. Labels size themselves to their
// text, so their width is the measured one, within `labelSlack` of the table's (Wine's Tahoma
// measures a few pixels off Windows').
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
            EXPECT_EQ(TextWidth(*ctl), ctl->Width());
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
    wchar_t text[8];
    EXPECT_EQ(0, GetWindowTextW(h, text, 8));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(width, r.right);
    EXPECT_EQ(height, r.bottom);
    GetWindowRect(h, &r);
    EXPECT_EQ(width, r.right - r.left);
    EXPECT_EQ(height, r.bottom - r.top);
    EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2), r.left);
    EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2), r.top);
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

// A dashed or dotted 1-pixel outline of `box` (window coordinates) on white: each side holds only
// `ink` and white, ink on more than 1/inkShare of its pixels and white on more than 1/gapShare.
inline void ExpectBrokenOutline(const ui::Capture& cap, RECT box, COLORREF ink, int inkShare, int gapShare)
{
    const RECT sides[] = {{box.left, box.top, box.right, box.top + 1},
                          {box.left, box.bottom - 1, box.right, box.bottom},
                          {box.left, box.top, box.left + 1, box.bottom},
                          {box.right - 1, box.top, box.right, box.bottom}};
    for (const RECT& s : sides) {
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
