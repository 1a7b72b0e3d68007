#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/LayoutPoints.h"
#include "support/ReplacedCall.h"
#include "support/RunWindowTest.h"
#include "platform/classlib/FormAccessible.h"
#include "ui/backup.h"
#include "ui/sobre.h"
#include <oleacc.h>
#include <array>
#include <optional>
#include <string>
#include <vector>

// What a screen reader is given: each window walked as an MSAA client walks it
// (AccessibleObjectFromWindow, AccessibleChildren, name, role, state, default action), the run's
// end heard through a WinEvent hook, and every text legible under a high-contrast scheme.
//
// Wine's oleacc has no standard objects that name child windows, so for the buttons and check
// boxes only their place in the tree is checked here; on Windows the system's own objects name
// them by their captions.

namespace {

// Releases a COM interface.
template <class T>
struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef()
    {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

std::string FromBstr(BSTR b)
{
    std::string s = b ? Narrow(b, static_cast<int>(SysStringLen(b))) : std::string();
    SysFreeString(b);
    return s;
}

VARIANT Child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = id;
    return v;
}

struct Element {
    std::string name;
    LONG role = 0;
    std::string action;
    std::string shortcut;
    bool operator==(const Element&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Element& e)
{
    return os << "{\"" << e.name << "\", role " << e.role << ", \"" << e.action << "\", \"" << e.shortcut << "\"}";
}

struct Tree {
    Element self;
    std::vector<Element> painted;  // the children that are elements of the window's own object
    std::vector<LONG> paintedIds;
    int windows = 0;  // the children that are objects of their own (child windows)
    std::vector<LONG> states;
};

Element Read(IAccessible* acc, LONG id)
{
    Element e;
    BSTR b = nullptr;
    if (acc->get_accName(Child(id), &b) == S_OK) e.name = FromBstr(b);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(acc->get_accRole(Child(id), &role)) && V_VT(&role) == VT_I4) e.role = V_I4(&role);
    b = nullptr;
    if (acc->get_accDefaultAction(Child(id), &b) == S_OK) e.action = FromBstr(b);
    b = nullptr;
    if (acc->get_accKeyboardShortcut(Child(id), &b) == S_OK) e.shortcut = FromBstr(b);
    return e;
}

LONG State(IAccessible* acc, LONG id)
{
    VARIANT s;
    VariantInit(&s);
    return SUCCEEDED(acc->get_accState(Child(id), &s)) && V_VT(&s) == VT_I4 ? V_I4(&s) : -1;
}

bool Client(HWND hwnd, ComRef<IAccessible>& acc)
{
    return SUCCEEDED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&acc.p))) && acc.p;
}

Tree Walk(HWND hwnd)
{
    Tree t;
    ComRef<IAccessible> acc;
    EXPECT_TRUE(Client(hwnd, acc));
    if (!acc.p) return t;
    t.self = Read(acc.p, CHILDID_SELF);
    LONG count = 0;
    EXPECT_EQ(S_OK, acc->get_accChildCount(&count));
    std::vector<VARIANT> kids(static_cast<std::size_t>(count));
    LONG got = 0;
    EXPECT_TRUE(SUCCEEDED(AccessibleChildren(acc.p, 0, count, kids.data(), &got)));
    EXPECT_EQ(count, got);
    for (LONG i = 0; i < got; ++i) {
        VARIANT& v = kids[static_cast<std::size_t>(i)];
        if (V_VT(&v) == VT_DISPATCH) {
            ++t.windows;
            if (V_DISPATCH(&v)) V_DISPATCH(&v)->Release();
        } else if (V_VT(&v) == VT_I4) {
            Element e = Read(acc.p, V_I4(&v));
            // A child window that the system has no object for is an element here: told apart
            // by the window under its middle.
            LONG x = 0, y = 0, w = 0, h = 0;
            acc->accLocation(&x, &y, &w, &h, Child(V_I4(&v)));
            POINT mid{x + w / 2, y + h / 2};
            ScreenToClient(hwnd, &mid);
            if (ChildWindowFromPointEx(hwnd, mid, CWP_SKIPINVISIBLE) != hwnd) {
                ++t.windows;
                continue;
            }
            t.painted.push_back(e);
            t.paintedIds.push_back(V_I4(&v));
            t.states.push_back(State(acc.p, V_I4(&v)));
        }
    }
    return t;
}

LONG IdOf(const Tree& t, const std::string& name)
{
    for (std::size_t i = 0; i < t.painted.size(); ++i)
        if (t.painted[i].name == name) return t.paintedIds[i];
    return 0;
}

const std::string kOpcoes = "Op\xC3\xA7\xC3\xB5" "es";

class Accessibility : public RunWindowTest {
protected:
    static void SetUpTestSuite()
    {
        RunWindowTest::SetUpTestSuite();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override
    {
        shell_.reset();
        RunWindowTest::TearDown();
        EXPECT_EQ(nullptr, Form1);
        EXPECT_EQ(nullptr, Form2);
    }
    // The shell's stand-in once a case asks for it, until the case ends.
    std::optional<ReplacedCall<&TSystemCalls::shellExecute>> shell_;
};

std::vector<std::string> gSiteRequests;
HINSTANCE WINAPI RecordShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    gSiteRequests.push_back(file ? file : "(null)");
    return reinterpret_cast<HINSTANCE>(42);
}

}

TEST_F(Accessibility, TheMainWindowShowsEveryTextAndActionItPaints)
{
    const Tree t = Walk(Main());
    EXPECT_EQ((Element{"Quarvine Zelbrik!", ROLE_SYSTEM_CLIENT, "", ""}), t.self);
    const std::vector<Element> expected = {
        {"Quarvine Zelbrik!", ROLE_SYSTEM_GRAPHIC, "", ""},
        {"Close", ROLE_SYSTEM_PUSHBUTTON, "Press", ""},
        {"Minimize", ROLE_SYSTEM_PUSHBUTTON, "Press", ""},
        {"1.1a", ROLE_SYSTEM_STATICTEXT, "", ""},
        {"About...", ROLE_SYSTEM_LINK, "Jump", "F1"},
        {"Status: Stopped.", ROLE_SYSTEM_STATICTEXT, "", ""},
        {kOpcoes, ROLE_SYSTEM_STATICTEXT, "", ""},
        {kOpcoes, ROLE_SYSTEM_GROUPING, "", ""},  // the frame around the four options
    };
    EXPECT_EQ(expected, t.painted);
    EXPECT_EQ(7, t.windows) << "four check boxes, two buttons, the progress bar";
    ASSERT_EQ(expected.size(), t.states.size());
    EXPECT_TRUE(t.states[4] & STATE_SYSTEM_LINKED);
    EXPECT_FALSE(t.states[4] & STATE_SYSTEM_FOCUSED);
    EXPECT_TRUE(t.states[5] & STATE_SYSTEM_READONLY);
    // The progress bar's window is named for the system's object on Windows.
    wchar_t text[32];
    const int n = GetWindowTextW(wndQuarvine->ProgressBar1->Handle(), text, 32);
    EXPECT_EQ("Progress", Narrow(text, n));

    // Where each is, and what is under a point, as the screen shows it.
    ComRef<IAccessible> acc;
    ASSERT_TRUE(Client(Main(), acc));
    const LONG about = IdOf(t, "About...");
    LONG x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(S_OK, acc->accLocation(&x, &y, &w, &h, Child(about)));
    RECT r = wndQuarvine->Label2->HitRect();
    MapWindowPoints(Main(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.right - r.left, w);
    EXPECT_EQ(r.bottom - r.top, h);
    VARIANT hit;
    VariantInit(&hit);
    ASSERT_EQ(S_OK, acc->accHitTest(x + w / 2, y + h / 2, &hit));
    EXPECT_EQ(VT_I4, V_VT(&hit));
    EXPECT_EQ(about, V_I4(&hit));
}

// A default action does what a click does, once the caller has its answer.
TEST_F(Accessibility, DefaultActionsDoWhatAClickDoes)
{
    const Tree t = Walk(Main());
    ComRef<IAccessible> acc;
    ASSERT_TRUE(Client(Main(), acc));

    // "About..." opens the About dialog, whose tree holds its every text and its link.
    Tree about;
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [&] {
        EXPECT_EQ(S_OK, acc->accDoDefaultAction(Child(IdOf(t, "About..."))));
        EXPECT_EQ(nullptr, Form1) << "not before the caller has its answer";
    }, [&](TForm1& d) {
        about = Walk(d.Handle());
        gSiteRequests.clear();
        shell_.emplace(&RecordShellExecute);
        ComRef<IAccessible> dialog;
        ASSERT_TRUE(Client(d.Handle(), dialog));
        EXPECT_EQ(S_OK, dialog->accDoDefaultAction(Child(IdOf(about, "http://www.quarvine.com.br"))));
        EXPECT_TRUE(ui::PumpUntil([] { return !gSiteRequests.empty(); }, 5000));
        EXPECT_EQ(S_OK, dialog->accDoDefaultAction(Child(IdOf(about, "Close"))));
        EXPECT_TRUE(ui::PumpUntil([&] { return d.ModalResult() != mrNone; }, 5000)) << "its X closes it";
    }));
    EXPECT_EQ((Element{"Quarvine Zelbrik! 1.1a", ROLE_SYSTEM_DIALOG, "", ""}), about.self);
    const std::vector<Element> aboutExpected = {
        {"Quarvine Zelbrik! 1.1a", ROLE_SYSTEM_STATICTEXT, "", ""},
        {"Developed by Quarvine Software.", ROLE_SYSTEM_STATICTEXT, "", ""},
        {"http://www.quarvine.com.br", ROLE_SYSTEM_LINK, "Jump", ""},
        {"Close", ROLE_SYSTEM_PUSHBUTTON, "Press", ""},
        {"Freeware. Use it at your own risk; it edits the registry.", ROLE_SYSTEM_STATICTEXT, "", ""},
        {"Website:", ROLE_SYSTEM_STATICTEXT, "", ""},
    };
    EXPECT_EQ(aboutExpected, about.painted);
    EXPECT_EQ(0, about.windows);
    EXPECT_EQ(std::vector<std::string>{"http://www.quarvine.com.br"}, gSiteRequests);

    // The Restore dialog: named by its heading, its X a button that closes it.
    Tree restore;
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        restore = Walk(d.Handle());
        ComRef<IAccessible> dialog;
        ASSERT_TRUE(Client(d.Handle(), dialog));
        EXPECT_EQ(S_OK, dialog->accDoDefaultAction(Child(IdOf(restore, "Close"))));
        EXPECT_TRUE(ui::PumpUntil([&] { return d.ModalResult() != mrNone; }, 5000));
    }));
    EXPECT_TRUE(seam->Calls().empty());
    EXPECT_EQ((Element{"Backups...", ROLE_SYSTEM_DIALOG, "", ""}), restore.self);
    const std::vector<Element> restoreExpected = {
        {"Close", ROLE_SYSTEM_PUSHBUTTON, "Press", ""},
        {"Backups...", ROLE_SYSTEM_STATICTEXT, "", ""},
        {"Recover the original configurations of Windows.", ROLE_SYSTEM_STATICTEXT, "", ""},
    };
    EXPECT_EQ(restoreExpected, restore.painted);
    EXPECT_EQ(1, restore.windows) << "Restore...";

    // The banner's minimize mark.
    EXPECT_EQ(S_OK, acc->accDoDefaultAction(Child(IdOf(t, "Minimize"))));
    EXPECT_TRUE(ui::PumpUntil([] { return Application.Minimized(); }, 5000));
    // What has no action says so.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, acc->accDoDefaultAction(Child(IdOf(t, "1.1a"))));
}

namespace {

std::vector<LONG> gFocusEvents;
void CALLBACK OnFocusEvent(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    if (Form1 && hwnd == Form1->Handle() && object == OBJID_CLIENT) gFocusEvents.push_back(child);
}

constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
struct Event {
    DWORD event;
    LONG child;
    std::string name;  // what the object says then
};
std::vector<Event> gEvents;
void CALLBACK OnTextEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    if (!wndQuarvine || hwnd != wndQuarvine->Handle() || object != OBJID_CLIENT) return;
    if (event != EVENT_OBJECT_NAMECHANGE && event != kLiveRegionChanged) return;
    IAccessible* acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    std::string name;
    if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, object, child, &acc, &id)) && acc) {
        BSTR b = nullptr;
        if (acc->get_accName(id, &b) == S_OK) name = FromBstr(b);
        acc->Release();
    }
    gEvents.push_back({event, child, name});
}

}

// The link that Tab reached is the focused element, and a focus event says so.
TEST_F(Accessibility, TheLinkTabReachesIsTheFocusedElement)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        gFocusEvents.clear();
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &OnFocusEvent,
                                             GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(nullptr, hook);
        ui::PressKey(VK_TAB);
        ui::PumpUntil([] { return !gFocusEvents.empty(); }, 5000);
        UnhookWinEvent(hook);
        const Tree t = Walk(d.Handle());
        const LONG link = IdOf(t, "http://www.quarvine.com.br");
        EXPECT_EQ(std::vector<LONG>{link}, gFocusEvents);
        ComRef<IAccessible> acc;
        ASSERT_TRUE(Client(d.Handle(), acc));
        VARIANT focus;
        VariantInit(&focus);
        ASSERT_EQ(S_OK, acc->get_accFocus(&focus));
        EXPECT_EQ(VT_I4, V_VT(&focus));
        EXPECT_EQ(link, V_I4(&focus));
        EXPECT_TRUE(State(acc.p, link) & STATE_SYSTEM_FOCUSED);
        EXPECT_TRUE(State(acc.p, link) & STATE_SYSTEM_FOCUSABLE);
    }));
}

// How a run ended is heard: the status line's name changes and a live-region event goes with it,
// both with the text the line then shows.
TEST_F(Accessibility, TheRunsEndIsAnnouncedAsTheStatusChanges)
{
    gEvents.clear();
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, kLiveRegionChanged, nullptr, &OnTextEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    const LONG status = IdOf(Walk(Main()), "Status: Stopped.");
    Optimize();
    const bool ended = ui::PumpUntil([] {
        return !gEvents.empty() && gEvents.back().event == kLiveRegionChanged && gEvents.back().name == "Status: Optimized!";
    }, 30000);
    UnhookWinEvent(hook);
    EXPECT_TRUE(ended);
    ASSERT_GE(gEvents.size(), 2u);
    for (const Event& e : gEvents) EXPECT_EQ(status, e.child) << e.name;
    const Event& last = gEvents[gEvents.size() - 1];
    const Event& before = gEvents[gEvents.size() - 2];
    EXPECT_EQ(static_cast<DWORD>(EVENT_OBJECT_NAMECHANGE), before.event);
    EXPECT_EQ("Status: Optimized!", before.name);
    EXPECT_EQ("Status: Optimized!", last.name);
}

namespace {

// A black scheme while it lives: the system colours a user's scheme sets, and the program told
// whether high contrast is on (Wine keeps no such setting; a scheme chosen as colours only
// reports none). Put back as they were.
class BlackScheme {
public:
    static constexpr COLORREF kWindow = RGB(0, 0, 0), kText = RGB(255, 255, 255), kLink = RGB(255, 255, 0);
    enum Reported { kHighContrast, kColoursOnly };
    explicit BlackScheme(Reported reported = kHighContrast)
        : BlackScheme({kWindow, kText, kWindow, kText, kLink, RGB(63, 242, 63), RGB(26, 235, 255), kWindow}, reported)
    {
    }
    // Any scheme: the colours of kIndices, in that order.
    BlackScheme(const std::array<COLORREF, 8>& scheme, Reported reported)
    {
        for (std::size_t i = 0; i < std::size(kIndices); ++i) saved_[i] = GetSysColor(kIndices[i]);
        SetSysColors(static_cast<int>(std::size(kIndices)), kIndices, scheme.data());
        if (reported == kHighContrast) highContrast_.emplace([] { return true; });
        else highContrast_.emplace([] { return false; });
        Changed();
    }
    ~BlackScheme()
    {
        SetSysColors(static_cast<int>(std::size(kIndices)), kIndices, saved_);
        highContrast_.reset();
        Changed();
    }
    BlackScheme(const BlackScheme&) = delete;
    BlackScheme& operator=(const BlackScheme&) = delete;

private:
    static void Changed()
    {
        for (TComponent* c : Application.Components())
            if (auto* f = dynamic_cast<TForm*>(c); f && f->Handle()) {
                SendMessageW(f->Handle(), WM_SYSCOLORCHANGE, 0, 0);
                SendMessageW(f->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
            }
        ui::Pump(200);
    }
    static constexpr int kIndices[] = {COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_BTNFACE,   COLOR_BTNTEXT,
                                       COLOR_HOTLIGHT, COLOR_GRAYTEXT,  COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
    COLORREF saved_[std::size(kIndices)]{};
    std::optional<ReplacedCall<&TSystemCalls::highContrastOn>> highContrast_;
};

bool Is(COLORREF want, COLORREF c) { return ui::Near(want, c, 8); }

// Every text of the form is drawn in a colour other than its background's, and both show: in
// each label's area the scheme's window colour and the text's; in each check box the same.
void ExpectLegible(TForm& form, const ui::Capture& shot)
{
    POINT origin{0, 0};
    ClientToScreen(form.Handle(), &origin);
    RECT frame;
    GetWindowRect(form.Handle(), &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    for (TControl* c : form.Controls()) {
        SCOPED_TRACE(c->Name());
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            if (label->Caption().empty()) continue;
            const RECT r = label->HitRect();
            const COLORREF text = label->OnClick() ? BlackScheme::kLink : BlackScheme::kText;
            const int ink = shot.Count(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, [&](COLORREF p) { return Is(text, p); });
            const int ground = shot.Count(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy,
                                          [](COLORREF p) { return Is(BlackScheme::kWindow, p); });
            EXPECT_GT(ink, 0) << "its text in the scheme's colour";
            EXPECT_GT(ground, ink) << "on the scheme's window colour";
        } else if (auto* box = dynamic_cast<TCheckBox*>(c)) {
            const RECT r = ui::RectIn(form.Handle(), box->Handle());
            EXPECT_GT(shot.Count(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy,
                                 [](COLORREF p) { return Is(BlackScheme::kText, p); }), 10);
            // Right of the caption: the box's background.
            EXPECT_TRUE(Is(BlackScheme::kWindow, shot.Pixel(r.right - 2 + dx, r.top + 2 + dy)));
        } else if (auto* shape = dynamic_cast<TShape*>(c)) {
            const RECT r = shape->BoundsRect();
            EXPECT_TRUE(Is(BlackScheme::kWindow, shot.Pixel(r.right - 6 + dx, r.bottom - 6 + dy))) << "inside the shape";
        }
    }
}

// The same for both dialogs, each while it is shown.
void ExpectDialogsLegible()
{
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::Pump(200);
        ExpectLegible(d, ui::Capture(d.Handle()));
    }));
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        ui::Pump(200);
        ExpectLegible(d, ui::Capture(d.Handle()));
    }));
}

}

// A dark scheme chosen as colours only: no high contrast is reported, yet the layout's texts take
// the scheme's window-text colour, white here, which would vanish on the windows' white. The
// windows follow the scheme as under high contrast.
TEST_F(Accessibility, ADarkSchemeWithoutHighContrastIsFollowedToo)
{
    BlackScheme scheme(BlackScheme::kColoursOnly);
    ExpectLegible(*wndQuarvine, ui::Capture(Main()));
    ExpectDialogsLegible();
}

// A scheme whose window text reads on white keeps the layout's surfaces: white, not the scheme's
// window colour, with the texts in the scheme's text colour as the layouts say.
TEST_F(Accessibility, AReadableSchemeKeepsTheLayoutsSurfaces)
{
    constexpr COLORREF kNavy = RGB(0, 0, 128), kCream = RGB(255, 255, 200);
    BlackScheme scheme({kCream, kNavy, RGB(212, 208, 200), RGB(0, 0, 0), RGB(0, 0, 255), RGB(128, 128, 128),
                        RGB(10, 36, 106), RGB(255, 255, 255)},
                       BlackScheme::kColoursOnly);
    const ui::Capture shot(Main());
    POINT origin{0, 0};
    ClientToScreen(Main(), &origin);
    RECT frame;
    GetWindowRect(Main(), &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    const RECT panel = wndQuarvine->Shape2->BoundsRect();
    EXPECT_TRUE(ui::Near(RGB(255, 255, 255), shot.Pixel(panel.right - 6 + dx, panel.bottom - 6 + dy), 8));
    const RECT r = wndQuarvine->Label4->HitRect();
    EXPECT_GT(shot.Count(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy,
                         [&](COLORREF p) { return ui::Near(kNavy, p, 8); }), 20) << "\"Opções\" in the scheme's text colour";
    EXPECT_EQ(0, shot.Count(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy,
                            [&](COLORREF p) { return ui::Near(kCream, p, 8); })) << "on the layout's white";
}

// Under a high-contrast scheme every surface and text takes the scheme's colours and every text
// is legible, the banner still shown; with the scheme off again every pixel is as before.
TEST_F(Accessibility, HighContrastIsFollowedAndEveryTextStaysLegible)
{
    ui::Capture plain(Main());
    std::optional<ui::Capture> contrast;
    {
        BlackScheme scheme;
        contrast.emplace(Main());
        ExpectLegible(*wndQuarvine, *contrast);
        // The banner is the program's face: still its picture, not the scheme's flat colour.
        const RECT banner = wndQuarvine->fundo->BoundsRect();
        EXPECT_GT(contrast->Count(banner.left + 40, banner.top + 4, banner.left + 180, banner.bottom - 4,
                                  [](COLORREF p) { return !ui::Near(p, BlackScheme::kWindow, 40); }), 500);
        ExpectDialogsLegible();
    }
    EXPECT_FALSE(contrast->SamePixels(plain));
    ui::Capture after(Main());
    EXPECT_TRUE(ui::PumpUntil([&] {
        after = ui::Capture(Main());
        return after.SamePixels(plain);
    }, 5000)) << "with the scheme off, every pixel as before";
    if (HasFailure()) {
        plain.SaveBmp("hc-plain.bmp");
        contrast->SaveBmp("hc-contrast.bmp");
        after.SaveBmp("hc-after.bmp");
    }
}
