#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/LayoutPoints.h"
#include "support/MainWindowTest.h"
#include "ui/sobre.h"
#include <commctrl.h>
#include <set>

// The main window as the program builds it from its layout, looked at and worked as a user would.

using dialogs::ColourNear;
using dialogs::LayoutRow;

namespace {

using MainWindow = MainWindowTest;

const LayoutRow kLayout[] = {
    {"Shape2", "TShape", 0, 0, 408, 273, nullptr, 0, 0, 0, crDefault, -1},
    {"fundo", "TImage", 8, 8, 393, 37, nullptr, 0, 0, 0, crDefault, -1},
    {"fechar", "TImage", 376, 8, 17, 33, nullptr, 0, 0, 0, crHandPoint, -1},
    {"minimizar", "TImage", 352, 16, 17, 17, nullptr, 0, 0, 0, crHandPoint, -1},
    {"Label1", "TLabel", 208, 24, 22, 13, "1.1a", -11, 0, clSilver, crDefault, -1},
    {"Label2", "TLabel", 264, 24, 51, 14, "About...", -12, fsBold, clBlue, crHandPoint, -1},
    {"txtStatus", "TLabel", 16, 192, 94, 14, "Status: Stopped.", -12, 0, clWindowText, crDefault, -1},
    {"Label4", "TLabel", 16, 56, 47, 16, "Op\xC3\xA7\xC3\xB5" "es", -13, fsBold, clWindowText, crDefault, -1},
    {"Shape1", "TShape", 16, 80, 377, 105, nullptr, 0, 0, 0, crDefault, -1},
    {"ProgressBar1", "TProgressBar", 16, 208, 377, 17, nullptr, 0, 0, 0, crDefault, -1},
    {"btnOtimizar", "TButton", 192, 232, 97, 25, "Optimize...", -12, 0, clWindowText, crDefault, 4},
    {"btnBackup", "TButton", 296, 232, 99, 25, "Backup...", -12, 0, clWindowText, crDefault, 5},
    {"cBoot", "TCheckBox", 24, 160, 185, 17, "Optimize boot files.", -12, 0, clWindowText, crDefault, 3},
    {"cCache", "TCheckBox", 24, 136, 225, 17, "Optimize cache.", -12, 0, clWindowText, crDefault, 2},
    {"cPrefetch", "TCheckBox", 24, 112, 185, 17, "Clean Prefetch.", -12, 0, clWindowText, crDefault, 1},
    {"cDefrag", "TCheckBox", 24, 88, 225, 17, "Defrag the boot files.", -12, 0, clWindowText, crDefault, 0},
    {"Timer1", "TTimer", 0, 0, 0, 0, nullptr, 0, 0, 0, crDefault, -1},
};

}

TEST_F(MainWindow, ComponentsMatchTheLayoutTable)
{
    dialogs::ExpectLayout(*wndQuarvine, kLayout);
    // The four options start ticked, as white auto check boxes.
    for (TCheckBox* box : {wndQuarvine->cBoot, wndQuarvine->cCache, wndQuarvine->cPrefetch, wndQuarvine->cDefrag}) {
        SCOPED_TRACE(box->Name());
        EXPECT_TRUE(box->Checked());
        EXPECT_EQ(clWhite, box->Color());
        EXPECT_EQ(BS_AUTOCHECKBOX, GetWindowLongW(box->Handle(), GWL_STYLE) & BS_TYPEMASK);
    }
}

TEST_F(MainWindow, WindowAndNonVisualSettings)
{
    EXPECT_EQ("wndQuarvine", wndQuarvine->Name());
    EXPECT_EQ("Quarvine Zelbrik!", wndQuarvine->Caption());
    EXPECT_EQ(bsNone, wndQuarvine->BorderStyle());
    RECT r;
    GetClientRect(Main(), &r);
    EXPECT_EQ(408, r.right);
    EXPECT_EQ(273, r.bottom);
    GetWindowRect(Main(), &r);
    EXPECT_EQ(408, r.right - r.left);
    EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2), r.left);
    EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - 273) / 2), r.top);
    EXPECT_EQ(0, GetWindowLongW(Main(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    // It carries the taskbar entry while it shows, owned by no window.
    EXPECT_EQ(nullptr, GetWindow(Main(), GW_OWNER));
    EXPECT_TRUE(GetWindowLongW(Main(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(wndQuarvine, Application.MainForm());

    EXPECT_EQ(alClient, wndQuarvine->Shape2->Align());
    dialogs::ExpectShape(*wndQuarvine->Shape2, RGB(211, 211, 211), psDash, 1, clWhite);
    dialogs::ExpectShape(*wndQuarvine->Shape1, RGB(218, 218, 218), psDot, 1, clWhite);

    EXPECT_FALSE(wndQuarvine->fundo->Picture().Empty());
    EXPECT_EQ(393, wndQuarvine->fundo->Picture().Width());
    EXPECT_EQ(37, wndQuarvine->fundo->Picture().Height());
    EXPECT_TRUE(wndQuarvine->fechar->Picture().Empty());
    EXPECT_TRUE(wndQuarvine->minimizar->Picture().Empty());
    EXPECT_EQ(crHandPoint, wndQuarvine->fechar->Cursor());
    EXPECT_EQ(crHandPoint, wndQuarvine->minimizar->Cursor());
    EXPECT_EQ(crHandPoint, wndQuarvine->Label2->Cursor());
    EXPECT_EQ(crDefault, wndQuarvine->Label1->Cursor());

    EXPECT_FALSE(wndQuarvine->Timer1->Enabled());
    EXPECT_EQ(500u, wndQuarvine->Timer1->Interval());
    EXPECT_EQ(0, wndQuarvine->ProgressBar1->Min());
    EXPECT_EQ(100, wndQuarvine->ProgressBar1->Max());
    EXPECT_EQ(0, wndQuarvine->ProgressBar1->Position());
    EXPECT_EQ(100, SendMessageW(wndQuarvine->ProgressBar1->Handle(), PBM_GETRANGE, FALSE, 0));
}

// Tools and screen readers find a control by its ID: every child window has one of its own.
TEST_F(MainWindow, EveryChildWindowHasAControlIdOfItsOwn)
{
    std::set<int> ids;
    int windows = 0;
    for (HWND child = GetWindow(Main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ++windows;
        const int id = GetDlgCtrlID(child);
        EXPECT_NE(0, id);
        EXPECT_NE(IDOK, id);
        EXPECT_NE(IDCANCEL, id);
        EXPECT_TRUE(ids.insert(id).second) << "ID " << id << " given twice";
        EXPECT_EQ(child, GetDlgItem(Main(), id));
    }
    EXPECT_EQ(7, windows);  // four boxes, two buttons, the progress bar
}

TEST_F(MainWindow, FocusStartsOnTheFirstBoxAndTabFollowsTheTabOrder)
{
    EXPECT_EQ(wndQuarvine->cDefrag->Handle(), GetFocus());
    const TWinControl* order[] = {wndQuarvine->cPrefetch, wndQuarvine->cCache,    wndQuarvine->cBoot,
                                  wndQuarvine->btnOtimizar, wndQuarvine->btnBackup, wndQuarvine->cDefrag};
    for (const TWinControl* next : order) {
        ui::PressKey(VK_TAB);
        EXPECT_EQ(next->Handle(), GetFocus()) << next->Name();
    }
    // Space toggles the focused box.
    ui::PressKey(VK_SPACE);
    EXPECT_FALSE(wndQuarvine->cDefrag->Checked());
    ui::PressKey(VK_SPACE);
    EXPECT_TRUE(wndQuarvine->cDefrag->Checked());
}

TEST_F(MainWindow, PixelsShowPanelEdgeBannerAndControls)
{
    ui::Capture cap(Main());
    ASSERT_EQ(408, cap.Width());
    ASSERT_EQ(273, cap.Height());
    const COLORREF white = RGB(255, 255, 255), edge = RGB(211, 211, 211);

    // The white panel, inside and outside the dotted box.
    EXPECT_EQ(white, cap.Pixel(200, 50));
    EXPECT_EQ(white, cap.Pixel(320, 150));
    EXPECT_EQ(white, cap.Pixel(12, 260));
    // The dashed light-grey edge: dashes and gaps along every side.
    dialogs::ExpectBrokenOutline(cap, {0, 0, 408, 273}, edge, 2, 10);
    // The dotted box's edge.
    EXPECT_GT(cap.Count(16, 80, 393, 81, ColourNear(RGB(218, 218, 218), 0)), 100);

    // The banner at (8,8): gradient top to bottom, in free columns.
    EXPECT_TRUE(ui::Near(RGB(250, 255, 249), cap.Pixel(8 + 330, 8), 4));
    EXPECT_TRUE(ui::Near(RGB(239, 252, 232), cap.Pixel(8 + 330, 8 + 36), 4));
    EXPECT_EQ(white, cap.Pixel(8 + 330, 8 + 37));
    // Blue title lettering within picture columns 7-190, rows 3-29; none left of it.
    auto bluish = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 50; };
    EXPECT_GT(cap.Count(8 + 7, 8 + 3, 8 + 191, 8 + 30, bluish), 300);
    EXPECT_EQ(0, cap.Count(8, 8, 8 + 5, 8 + 37, bluish));
    EXPECT_EQ(0, cap.Count(8, 8 + 32, 8 + 200, 8 + 37, bluish));
    // Grey minimize bar at x 361-365, y 27-29 and close cross at x 380-390, y 20-32.
    auto grey = [](COLORREF c) { return GetGValue(c) < 200 && std::abs(GetRValue(c) - GetBValue(c)) < 25; };
    EXPECT_GE(cap.Count(361, 27, 366, 30, grey), 12);
    EXPECT_EQ(0, cap.Count(356, 18, 370, 24, grey));
    EXPECT_GE(cap.Count(380, 20, 391, 33, grey), 25);
    EXPECT_EQ(0, cap.Count(376, 36, 393, 41, grey));
    // "About..." in blue and "1.1a" in silver over the banner.
    RECT about = wndQuarvine->Label2->BoundsRect();
    EXPECT_GT(cap.Count(about.left, about.top, about.right, about.bottom, ColourNear(RGB(0, 0, 255), 40)), 40);
    RECT version = wndQuarvine->Label1->BoundsRect();
    EXPECT_GT(cap.Count(version.left, version.top, version.right, version.bottom, ColourNear(RGB(192, 192, 192), 20)),
              10);
    EXPECT_EQ(0, cap.Count(version.left, version.top, version.right, version.bottom, ColourNear(RGB(0, 0, 0), 60)));
    // The check boxes are white beside and around their text; the text is dark.
    for (TCheckBox* box : {wndQuarvine->cDefrag, wndQuarvine->cPrefetch, wndQuarvine->cCache, wndQuarvine->cBoot}) {
        RECT r = box->BoundsRect();
        SCOPED_TRACE(box->Name());
        EXPECT_EQ(0, cap.Count(r.right - 20, r.top, r.right, r.bottom, [&](COLORREF c) { return c != white; }));
        EXPECT_GT(cap.Count(r.left + 16, r.top, r.right, r.bottom, ColourNear(RGB(0, 0, 0), 80)), 20);
    }
    // "Status: Stopped." in dark text; the bar at 0 shows no progress colour.
    EXPECT_GT(cap.Count(16, 192, 110, 206, ColourNear(RGB(0, 0, 0), 80)), 30);
    EXPECT_EQ(0, cap.Count(20, 211, 390, 222, ColourNear(GetSysColor(COLOR_HIGHLIGHT), 10)));
}

// The classic progress bar whatever theme the system has on (the plain prefix has Wine's theme on,
// which draws a flat strip instead): a sunken edge, and the progress in chunks of the highlight
// colour with gaps of the button face between them.
TEST_F(MainWindow, TheProgressBarIsDrawnInTheClassicStyle)
{
    TProgressBar& bar = *wndQuarvine->ProgressBar1;
    bar.SetPosition(50);
    UpdateWindow(bar.Handle());
    ui::Pump(100);
    const ui::Capture cap(Main());
    const RECT r = bar.BoundsRect();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   face = GetSysColor(COLOR_BTNFACE), fill = GetSysColor(COLOR_HIGHLIGHT);
    auto is = [](COLORREF want) { return [want](COLORREF c) { return c == want; }; };
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(w - 1, cap.Count(r.left, r.top, r.right - 1, r.top + 1, is(shadow))) << "top edge";
    EXPECT_EQ(h - 1, cap.Count(r.left, r.top, r.left + 1, r.bottom - 1, is(shadow))) << "left edge";
    EXPECT_EQ(w - 1, cap.Count(r.left + 1, r.bottom - 1, r.right, r.bottom, is(light))) << "bottom edge";
    EXPECT_EQ(h - 1, cap.Count(r.right - 1, r.top + 1, r.right, r.bottom, is(light))) << "right edge";
    // Along the middle row: runs of the highlight colour parted by the face colour, up to about half.
    const int y = r.top + h / 2;
    int chunks = 0, lastFill = -1;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
        const COLORREF c = cap.Pixel(x, y);
        EXPECT_TRUE(c == fill || c == face) << "x " << x << ": " << std::hex << c;
        if (c == fill) {
            if (cap.Pixel(x - 1, y) != fill) ++chunks;
            lastFill = x;
        }
    }
    EXPECT_GE(chunks, 10);
    EXPECT_NEAR(r.left + w / 2, lastFill, 12);
    // A chunk fills the bar's height inside the edge and the face-coloured frame.
    EXPECT_EQ(h - 4, cap.Count(r.left + 2, r.top + 2, r.left + 3, r.bottom - 2, is(fill)));
}

// The labels react to the mouse where their text shows; "About..." opens the About dialog from its
// last column of pixels.
TEST_F(MainWindow, LabelsReactExactlyWhereTheirTextShows)
{
    const ui::Capture cap(Main());
    dialogs::ExpectLabelsReactWhereTheyShow(*wndQuarvine, cap);
    const RECT ink = dialogs::InkOf(cap, *wndQuarvine->Label2);
    EXPECT_TRUE(dialogs::WhileShown<TForm1>(
        Form1, [&] { ui::ClickAt(Main(), ink.right - 1, (ink.top + ink.bottom) / 2); }, [](TForm1&) {}));
}

// The white panel and its frame fill the client area whatever its size (a maximized start, say).
TEST_F(MainWindow, ThePanelFollowsTheClientSize)
{
    for (SIZE size : {SIZE{600, 420}, SIZE{408, 273}}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        SetWindowPos(Main(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ui::Pump(200);
        EXPECT_EQ(size.cx, wndQuarvine->ClientWidth());
        EXPECT_EQ(size.cy, wndQuarvine->ClientHeight());
        const RECT panel = wndQuarvine->Shape2->BoundsRect(), whole{0, 0, size.cx, size.cy};
        EXPECT_TRUE(EqualRect(&panel, &whole));
        const ui::Capture cap(Main());
        ASSERT_EQ(size.cx, cap.Width());
        dialogs::ExpectBrokenOutline(cap, whole, RGB(211, 211, 211), 2, 10);
        EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(size.cx - 12, size.cy - 12));
        EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(size.cx / 2, size.cy - 6));
        EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(size.cx - 6, size.cy / 2));
    }
}

namespace {
enum class Outcome { Minimizes, Nothing };
// A point (dx, dy) layout pixels from a control's top left: the minimize hotspot's corners and
// inside, the pixels just beyond its edges, the gap up to the close hotspot, the banner elsewhere.
struct ClickCase {
    const char* control;
    int dx, dy;
    Outcome outcome;
};
const ClickCase kClicks[] = {
    {"minimizar", 0, 0, Outcome::Minimizes},  {"minimizar", 16, 16, Outcome::Minimizes},
    {"minimizar", 0, 16, Outcome::Minimizes}, {"minimizar", 16, 0, Outcome::Minimizes},
    {"minimizar", 8, 8, Outcome::Minimizes},  {"minimizar", 3, 14, Outcome::Minimizes},
    {"minimizar", 17, 8, Outcome::Nothing},   {"minimizar", 23, 8, Outcome::Nothing},
    {"minimizar", 20, -6, Outcome::Nothing},  {"minimizar", -1, 8, Outcome::Nothing},
    {"minimizar", 8, -1, Outcome::Nothing},   {"minimizar", 8, 17, Outcome::Nothing},
    {"fundo", 92, 12, Outcome::Nothing},      {"fundo", 12, 32, Outcome::Nothing},
    {"fundo", 232, 22, Outcome::Nothing},     {"fundo", 332, 4, Outcome::Nothing},
    {"cPrefetch", 176, 8, Outcome::Nothing},  {"txtStatus", 14, 3, Outcome::Nothing},
};
}

TEST_F(MainWindow, ClicksOnTheBanner)
{
    const layout::FormLayout main = layout::Main();
    for (const ClickCase& c : kClicks) {
        const POINT p = main.At(c.control, c.dx, c.dy);
        SCOPED_TRACE(testing::Message() << "click at " << p.x << "," << p.y << " (" << c.control << ")");
        ui::ClickAt(Main(), p);
        ui::Pump(100);
        EXPECT_FALSE(Application.Terminated());
        if (c.outcome == Outcome::Minimizes) {
            EXPECT_TRUE(Application.Minimized());
            EXPECT_FALSE(wndQuarvine->Visible());
            // Minimizing twice does nothing more.
            Application.Minimize();
            EXPECT_TRUE(Application.Minimized());
            Application.Restore();
            // A window manager answers a minimize and a restore in its own time, and Wine passes
            // its late answer on: wait until the window is back and stays back.
            EXPECT_TRUE(ui::PumpUntil([] { return wndQuarvine->Visible() && !Application.Minimized(); }, 3000));
            ui::Pump(300);
            EXPECT_TRUE(wndQuarvine->Visible());
        } else {
            EXPECT_FALSE(Application.Minimized());
            EXPECT_TRUE(wndQuarvine->Visible());
        }
        RECT r;
        GetWindowRect(Main(), &r);
        EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2), r.left);
    }
}

TEST_F(MainWindow, DraggingTheBannerDoesNotMoveTheWindow)
{
    RECT before;
    GetWindowRect(Main(), &before);
    const layout::FormLayout main = layout::Main();
    const POINT from = main.At("fundo", 92, 12), to = main.At("Shape1", 144, 10);
    ui::MoveMouseTo(Main(), from.x, from.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof(in));
    ui::Pump(30);
    ui::MoveMouseTo(Main(), to.x, to.y);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(in));
    ui::Pump(50);
    SendMessageW(Main(), WM_SYSCOMMAND, SC_MOVE, 0);
    RECT after;
    GetWindowRect(Main(), &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
}

TEST_F(MainWindow, HandCursorOverHotspotsAndLinkOnly)
{
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND), arrow = LoadCursorA(nullptr, IDC_ARROW),
            wait = LoadCursorA(nullptr, IDC_WAIT);
    const layout::FormLayout main = layout::Main();
    struct {
        POINT at;
        bool hand;
    } points[] = {{main.Centre("minimizar"), true},   {main.At("minimizar", 0, 0), true},
                  {main.At("fechar", 8, 30), true},     {main.At("fechar", 0, 0), true},
                  {main.At("Label2", 16, 6), true},     {main.At("minimizar", 20, 8), false},
                  {main.At("fundo", 92, 12), false},    {main.At("Label1", 7, 6), false},
                  {main.At("cCache", 26, 14), false},   {main.At("txtStatus", 14, 3), false}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.at.x << "," << p.at.y);
        EXPECT_EQ(p.hand ? hand : arrow, ui::CursorAt(Main(), p.at));
    }
    // The application-wide cursor wins everywhere, hotspots and child windows included.
    Screen.SetCursor(crHourGlass);
    EXPECT_EQ(wait, GetCursor());
    for (const auto& p : points) EXPECT_EQ(wait, ui::CursorAt(Main(), p.at)) << p.at.x << "," << p.at.y;
    EXPECT_EQ(wait, ui::CursorAt(Main(), main.Centre("btnOtimizar")));
    Screen.SetCursor(crDefault);
    EXPECT_EQ(crDefault, Screen.Cursor());
    EXPECT_EQ(hand, ui::CursorAt(Main(), main.Centre("minimizar")));
}
