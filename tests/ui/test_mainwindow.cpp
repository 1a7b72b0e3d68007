#include "support/gtest.h"
#include "support/UiDriver.h"
#include "ui/pQuarvineZELBRIK.h"
#include <commctrl.h>
#include <typeinfo>

// The main window as the program builds it from its layout, looked at and worked as a user would.

namespace {

class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
    void SetUp() override
    {
        Application.CreateForm(wndQuarvine);
        ShowWindow(Application.Handle(), SW_SHOWNOACTIVATE);
        wndQuarvine->Show();
        ui::Pump(300);
    }
    void TearDown() override
    {
        Application.Restore();
        delete wndQuarvine;
        wndQuarvine = nullptr;
        ui::Pump(50);
    }
    HWND Window() const { return wndQuarvine->Handle(); }
};

const char* ClassName(TComponent* c)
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

int TextWidth(const TControl& c)
{
    WindowDc dc(nullptr);
    SelectGuard g(dc.get(), c.Font().Handle());
    WideText t = Widen(c.Caption());
    SIZE sz{};
    GetTextExtentPoint32W(dc.get(), t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cx;
}

struct Row {
    const char* name;
    const char* cls;
    int left, top, width, height;
    const char* caption;  // null: none
    int fontHeight;       // 0: no font of its own
    unsigned fontStyle;
    TColor fontColor;
    int tabOrder;  // -1: not a tab stop
    int checked;   // -1: not a check box
};

const Row kLayout[] = {
    {"Shape2", "TShape", 0, 0, 408, 273, nullptr, 0, 0, 0, -1, -1},
    {"fundo", "TImage", 8, 8, 393, 37, nullptr, 0, 0, 0, -1, -1},
    {"fechar", "TImage", 376, 8, 17, 33, nullptr, 0, 0, 0, -1, -1},
    {"minimizar", "TImage", 352, 16, 17, 17, nullptr, 0, 0, 0, -1, -1},
    {"Label1", "TLabel", 208, 24, 22, 13, "1.1a", -11, 0, clSilver, -1, -1},
    {"Label2", "TLabel", 264, 24, 51, 14, "About...", -12, fsBold, clBlue, -1, -1},
    {"txtStatus", "TLabel", 16, 192, 94, 14, "Status: Stopped.", -12, 0, clWindowText, -1, -1},
    {"Label4", "TLabel", 16, 56, 47, 16, "Op\xC3\xA7\xC3\xB5" "es", -13, fsBold, clWindowText, -1, -1},
    {"Shape1", "TShape", 16, 80, 377, 105, nullptr, 0, 0, 0, -1, -1},
    {"ProgressBar1", "TProgressBar", 16, 208, 377, 17, nullptr, 0, 0, 0, -1, -1},
    {"btnOtimizar", "TButton", 192, 232, 97, 25, "Optimize...", -12, 0, clWindowText, 4, -1},
    {"btnBackup", "TButton", 296, 232, 99, 25, "Backup...", -12, 0, clWindowText, 5, -1},
    {"cBoot", "TCheckBox", 24, 160, 185, 17, "Optimize boot files.", -12, 0, clWindowText, 3, 1},
    {"cCache", "TCheckBox", 24, 136, 225, 17, "Optimize cache.", -12, 0, clWindowText, 2, 1},
    {"cPrefetch", "TCheckBox", 24, 112, 185, 17, "Clean Prefetch.", -12, 0, clWindowText, 1, 1},
    {"cDefrag", "TCheckBox", 24, 88, 225, 17, "Defrag the boot files.", -12, 0, clWindowText, 0, 1},
    {"Timer1", "TTimer", 0, 0, 0, 0, nullptr, 0, 0, 0, -1, -1},
};

}

TEST_F(MainWindow, ComponentsMatchTheLayoutTable)
{
    const auto& comps = wndQuarvine->Components();
    ASSERT_EQ(std::size(kLayout), comps.size());
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const Row& row = kLayout[i];
        TComponent* c = comps[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.name, c->Name());
        EXPECT_STREQ(row.cls, ClassName(c));
        auto* ctl = dynamic_cast<TControl*>(c);
        if (!ctl) continue;
        EXPECT_EQ(row.left, ctl->Left());
        EXPECT_EQ(row.top, ctl->Top());
        EXPECT_EQ(row.height, ctl->Height());
        if (dynamic_cast<TLabel*>(ctl)) {
            // Labels size themselves to their text: Wine's Tahoma measures a few pixels off Windows'.
            EXPECT_EQ(TextWidth(*ctl), ctl->Width());
            EXPECT_NEAR(row.width, ctl->Width(), 6);
            EXPECT_TRUE(static_cast<TLabel*>(ctl)->Transparent());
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
            MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_EQ(row.left, r.left);
            EXPECT_EQ(row.top, r.top);
            EXPECT_EQ(row.width, r.right - r.left);
            EXPECT_EQ(row.height, r.bottom - r.top);
            if (row.caption) {
                wchar_t text[64];
                int n = GetWindowTextW(w->Handle(), text, 64);
                EXPECT_EQ(row.caption, Narrow(text, n));
            }
        }
        if (row.checked >= 0) {
            auto* box = static_cast<TCheckBox*>(ctl);
            EXPECT_EQ(row.checked == 1, box->Checked());
            EXPECT_EQ(clWhite, box->Color());
            EXPECT_EQ(BS_AUTOCHECKBOX, GetWindowLongW(box->Handle(), GWL_STYLE) & BS_TYPEMASK);
        }
    }
}

TEST_F(MainWindow, WindowAndNonVisualSettings)
{
    EXPECT_EQ("wndQuarvine", wndQuarvine->Name());
    EXPECT_EQ("Quarvine Zelbrik!", wndQuarvine->Caption());
    EXPECT_EQ(bsNone, wndQuarvine->BorderStyle());
    RECT r;
    GetClientRect(Window(), &r);
    EXPECT_EQ(408, r.right);
    EXPECT_EQ(273, r.bottom);
    GetWindowRect(Window(), &r);
    EXPECT_EQ(408, r.right - r.left);
    EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2), r.left);
    EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - 273) / 2), r.top);
    EXPECT_EQ(0, GetWindowLongW(Window(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_EQ(Application.Handle(), GetWindow(Window(), GW_OWNER));
    EXPECT_EQ(wndQuarvine, Application.MainForm());

    EXPECT_EQ(alClient, wndQuarvine->Shape2->Align());
    EXPECT_EQ(RGB(211, 211, 211), ColorToRGB(wndQuarvine->Shape2->PenColor()));
    EXPECT_EQ(psDash, wndQuarvine->Shape2->PenStyle());
    EXPECT_EQ(1, wndQuarvine->Shape2->PenWidth());
    EXPECT_EQ(clWhite, wndQuarvine->Shape2->BrushColor());
    EXPECT_EQ(RGB(218, 218, 218), ColorToRGB(wndQuarvine->Shape1->PenColor()));
    EXPECT_EQ(psDot, wndQuarvine->Shape1->PenStyle());
    EXPECT_EQ(clWhite, wndQuarvine->Shape1->BrushColor());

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
    ui::Capture cap(Window());
    ASSERT_EQ(408, cap.Width());
    ASSERT_EQ(273, cap.Height());
    auto is = [](COLORREF want, int tol) { return [=](COLORREF c) { return ui::Near(c, want, tol); }; };
    const COLORREF white = RGB(255, 255, 255), edge = RGB(211, 211, 211);

    // The white panel, inside and outside the dotted box.
    EXPECT_EQ(white, cap.Pixel(200, 50));
    EXPECT_EQ(white, cap.Pixel(320, 150));
    EXPECT_EQ(white, cap.Pixel(12, 260));
    // The dashed light-grey edge: dashes and gaps along every side.
    struct Side {
        int x0, y0, x1, y1;
    } sides[] = {{0, 0, 408, 1}, {0, 272, 408, 273}, {0, 0, 1, 273}, {407, 0, 408, 273}};
    for (const Side& s : sides) {
        int len = (s.x1 - s.x0) * (s.y1 - s.y0);
        int dashes = cap.Count(s.x0, s.y0, s.x1, s.y1, is(edge, 0));
        int gaps = cap.Count(s.x0, s.y0, s.x1, s.y1, is(white, 0));
        EXPECT_GT(dashes, len / 2) << s.x0 << "," << s.y0;
        EXPECT_GT(gaps, len / 10) << s.x0 << "," << s.y0;
        EXPECT_EQ(len, dashes + gaps) << s.x0 << "," << s.y0;
    }
    // The dotted box's edge.
    EXPECT_GT(cap.Count(16, 80, 393, 81, is(RGB(218, 218, 218), 0)), 100);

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
    EXPECT_GT(cap.Count(about.left, about.top, about.right, about.bottom, is(RGB(0, 0, 255), 40)), 40);
    RECT version = wndQuarvine->Label1->BoundsRect();
    EXPECT_GT(cap.Count(version.left, version.top, version.right, version.bottom, is(RGB(192, 192, 192), 20)), 10);
    EXPECT_EQ(0, cap.Count(version.left, version.top, version.right, version.bottom, is(RGB(0, 0, 0), 60)));
    // The check boxes are white beside and around their text; the text is dark.
    for (TCheckBox* box : {wndQuarvine->cDefrag, wndQuarvine->cPrefetch, wndQuarvine->cCache, wndQuarvine->cBoot}) {
        RECT r = box->BoundsRect();
        SCOPED_TRACE(box->Name());
        EXPECT_EQ(0, cap.Count(r.right - 20, r.top, r.right, r.bottom, [&](COLORREF c) { return c != white; }));
        EXPECT_GT(cap.Count(r.left + 16, r.top, r.right, r.bottom, is(RGB(0, 0, 0), 80)), 20);
    }
    // "Status: Stopped." in dark text; the bar at 0 shows no progress colour.
    EXPECT_GT(cap.Count(16, 192, 110, 206, is(RGB(0, 0, 0), 80)), 30);
    EXPECT_EQ(0, cap.Count(20, 211, 390, 222, is(GetSysColor(COLOR_HIGHLIGHT), 10)));
}

namespace {
enum class Outcome { Minimizes, Nothing };
struct ClickCase {
    int x, y;
    Outcome outcome;
};
const ClickCase kClicks[] = {
    {352, 16, Outcome::Minimizes}, {368, 32, Outcome::Minimizes}, {352, 32, Outcome::Minimizes},
    {368, 16, Outcome::Minimizes}, {360, 24, Outcome::Minimizes}, {355, 30, Outcome::Minimizes},
    {369, 24, Outcome::Nothing},   {375, 24, Outcome::Nothing},   {372, 10, Outcome::Nothing},
    {351, 24, Outcome::Nothing},   {360, 15, Outcome::Nothing},   {360, 33, Outcome::Nothing},
    {100, 20, Outcome::Nothing},   {20, 40, Outcome::Nothing},    {240, 30, Outcome::Nothing},
    {340, 12, Outcome::Nothing},   {200, 120, Outcome::Nothing},  {30, 195, Outcome::Nothing},
};
}

TEST_F(MainWindow, ClicksOnTheBanner)
{
    for (const ClickCase& c : kClicks) {
        SCOPED_TRACE(testing::Message() << "click at " << c.x << "," << c.y);
        ui::ClickAt(Window(), c.x, c.y);
        ui::Pump(100);
        EXPECT_FALSE(Application.Terminated());
        if (c.outcome == Outcome::Minimizes) {
            EXPECT_TRUE(Application.Minimized());
            EXPECT_FALSE(wndQuarvine->Visible());
            // Minimizing twice does nothing more.
            Application.Minimize();
            EXPECT_TRUE(Application.Minimized());
            Application.Restore();
            ui::Pump(100);
            EXPECT_TRUE(wndQuarvine->Visible());
        } else {
            EXPECT_FALSE(Application.Minimized());
            EXPECT_TRUE(wndQuarvine->Visible());
        }
        RECT r;
        GetWindowRect(Window(), &r);
        EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2), r.left);
    }
}

TEST_F(MainWindow, DraggingTheBannerDoesNotMoveTheWindow)
{
    RECT before;
    GetWindowRect(Window(), &before);
    ui::MoveMouseTo(Window(), 100, 20);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof(in));
    ui::Pump(30);
    ui::MoveMouseTo(Window(), 160, 90);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(in));
    ui::Pump(50);
    SendMessageW(Window(), WM_SYSCOMMAND, SC_MOVE, 0);
    RECT after;
    GetWindowRect(Window(), &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
}

TEST_F(MainWindow, HandCursorOverHotspotsAndLinkOnly)
{
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND), arrow = LoadCursorA(nullptr, IDC_ARROW),
            wait = LoadCursorA(nullptr, IDC_WAIT);
    struct {
        int x, y;
        bool hand;
    } points[] = {{360, 24, true}, {352, 16, true}, {384, 38, true}, {376, 8, true}, {280, 30, true},
                  {372, 24, false}, {100, 20, false}, {215, 30, false}, {50, 150, false}, {30, 195, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(p.hand ? hand : arrow, ui::CursorAt(Window(), p.x, p.y));
    }
    // The application-wide cursor wins everywhere, hotspots and child windows included.
    Screen.SetCursor(crHourGlass);
    EXPECT_EQ(wait, GetCursor());
    for (const auto& p : points) EXPECT_EQ(wait, ui::CursorAt(Window(), p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(wait, ui::CursorAt(Window(), 240, 245));  // over "Optimize..."
    Screen.SetCursor(crDefault);
    EXPECT_EQ(crDefault, Screen.Cursor());
    EXPECT_EQ(hand, ui::CursorAt(Window(), 360, 24));
}
