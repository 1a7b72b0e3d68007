#include "support/gtest.h"
#include "support/ReplacedCall.h"
#include "support/UiDriver.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/JPEGImage.h"

// The class-library layer: the layout loader, the error guard and its box, the plain message box,
// timers, modal showing and release.

namespace {

// A small form whose layout is given as text.
class TTestForm : public TForm {
public:
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    int clicks = 0;
    bool* destroyed = nullptr;
    void Label1Click(TObject*) { Close(); }
    void Button1Click(TObject*) { ++clicks; }

    TTestForm(TComponent* owner, const std::string& text, bool* destroyedFlag = nullptr)
        : TForm(owner), destroyed(destroyedFlag)
    {
        LoadLayoutText(text, "TTestForm", {Field("Label1", Label1), Field("Button1", Button1)},
                       {MakeHandler("Label1Click", &TTestForm::Label1Click),
                        MakeHandler("Button1Click", &TTestForm::Button1Click)});
    }
    ~TTestForm() override
    {
        if (destroyed) *destroyed = true;
    }
};

const char kDialog[] = R"(object Dialog: TTestForm
  BorderStyle = bsNone
  ClientWidth = 200
  ClientHeight = 100
  Position = poDesktopCenter
  PixelsPerInch = 96
  object Label1: TLabel
    Left = 180
    Top = 4
    Caption = 'X'
    Font.Name = 'Tahoma'
    Font.Height = -19
    Font.Style = [fsBold]
    Cursor = crHandPoint
    OnClick = Label1Click
  end
  object Button1: TButton
    Left = 60
    Top = 60
    Width = 80
    Height = 25
    Caption = 'Press'
    TabOrder = 0
    OnClick = Button1Click
  end
end
)";

class Forms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
};

std::string With(const std::string& base, const std::string& from, const std::string& to)
{
    std::string s = base;
    s.replace(s.find(from), from.size(), to);
    return s;
}

}

TEST_F(Forms, ErrorBoxTextAppendsAFullStopAfterCharactersAboveIt)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"Failed to set data for 'Enable'", "Failed to set data for 'Enable'"},
        {"Done.", "Done."},
        {"Not enough timers available", "Not enough timers available."},
        {"Ends in a digit 7", "Ends in a digit 7."},
        {"Ends in a slash/", "Ends in a slash/."},
        {"Ends in a dash-", "Ends in a dash-"},
        {"Ends in a comma,", "Ends in a comma,"},
        {"Op\xC3\xA7\xC3\xB5" "es", "Op\xC3\xA7\xC3\xB5" "es."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, TApplication::ErrorBoxText(c.message)) << c.message;
}

TEST_F(Forms, GuardShowsTheErrorBoxAndGoesOn)
{
    bool after = false;
    {
        ui::BoxCloser closer(VK_RETURN, 150);
        Application.Guard([] { throw ERegistryException("Failed to set data for 'Enable'"); });
        Application.Guard([] { throw EOutOfResources("Not enough timers available"); });
        after = true;
        ui::Pump(100);
        std::vector<ui::BoxInfo> boxes = closer.Boxes();
        ASSERT_EQ(2u, boxes.size());
        EXPECT_EQ("Failed to set data for 'Enable'", boxes[0].text);
        EXPECT_EQ("Not enough timers available.", boxes[1].text);
        for (const ui::BoxInfo& b : boxes) {
            EXPECT_EQ("Quarvine Zelbrik!", b.caption);
            EXPECT_TRUE(b.hasIcon);
            EXPECT_EQ(std::vector<std::string>{"OK"}, b.buttons);
        }
    }
    EXPECT_TRUE(after);
    EXPECT_FALSE(Application.ErrorBoxOpen());
}

TEST_F(Forms, RepeatedFailuresWhileTheBoxIsOpenShowOneBoxAtATime)
{
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    // A failure in every tick, as a run whose write keeps failing; it stops itself after 30.
    timer.SetOnTimer([&](TObject*) {
        if (++ticks >= 30) timer.SetEnabled(false);
        throw ERegistryException("Failed to set data for 'Enable'");
    });
    timer.Loaded();
    {
        ui::BoxCloser closer(VK_RETURN, 500);
        ui::PumpUntil([&] { return !timer.Enabled(); }, 10000);
        ui::Pump(700);
        // Ticks went on inside the box's loop, yet never opened a second box on top.
        EXPECT_EQ(30, ticks);
        EXPECT_EQ(1, closer.MaxOpenAtOnce());
        EXPECT_GE(closer.Boxes().size(), 2u);
        EXPECT_LT(closer.Boxes().size(), static_cast<std::size_t>(ticks));
    }
}

TEST_F(Forms, ShowMessageIsAPlainBoxThatEnterAndEscapeClose)
{
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        ui::BoxCloser closer(key, 150);
        DWORD start = GetTickCount();
        ShowMessage("Restored!");
        EXPECT_LT(GetTickCount() - start, 3000u) << "key " << key;
        std::vector<ui::BoxInfo> boxes = closer.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Quarvine Zelbrik!", boxes[0].caption);
        EXPECT_EQ("Restored!", boxes[0].text);
        EXPECT_FALSE(boxes[0].hasIcon);
        EXPECT_EQ(std::vector<std::string>{"OK"}, boxes[0].buttons);
    }
}

TEST_F(Forms, TimerTicksThroughAModalBoxAndReportsWhenItCannotArm)
{
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(100);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    timer.Loaded();
    timer.SetEnabled(true);
    {
        ui::BoxCloser closer(VK_RETURN, 800);
        ShowMessage("waiting");
    }
    timer.SetEnabled(false);
    EXPECT_GE(ticks, 4);
    int before = ticks;
    ui::Pump(300);
    EXPECT_EQ(before, ticks);

    struct Refuse {
        static UINT_PTR WINAPI SetTimer(HWND, UINT_PTR, UINT, TIMERPROC) { return 0; }
    };
    {
        const ReplacedCall<&TSystemCalls::setTimer> refused(&Refuse::SetTimer);
        try {
            timer.SetEnabled(true);
            ADD_FAILURE() << "arming did not raise";
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ("Not enough timers available", e.what());
        }
    }
    ui::Pump(300);
    EXPECT_EQ(before, ticks);
}

TEST_F(Forms, LoaderFailsLoudlyOnWhatItDoesNotKnow)
{
    const struct {
        const char* from;
        const char* to;
        const char* mentions;
    } cases[] = {
        {"object Button1: TButton", "object Button1: TSpeedButton", "TSpeedButton"},
        {"    Caption = 'Press'", "    Kaption = 'Press'", "Kaption"},
        {"OnClick = Button1Click", "OnClick = Button2Click", "Button2Click"},
        {"OnClick = Label1Click", "OnDblClick = Label1Click", "OnDblClick"},
        {"object Label1: TLabel", "object Label2: TLabel", "Label1"},
        {"object Button1: TButton", "object Button1: TCheckBox", "Button1"},
        {"    Left = 60", "    Left = 'sixty'", "Left"},
        {"  ClientWidth = 200", "  ClientWidth = ", "line 4"},
        {"    Caption = 'Press'", "    Caption = 'Press", "unterminated"},
        {"Font.Style = [fsBold]", "Font.Style = [fsHeavy]", "fsHeavy"},
        {"object Dialog: TTestForm", "object Dialog: TOtherForm", "TOtherForm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        try {
            TTestForm form(nullptr, With(kDialog, c.from, c.to));
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.mentions)) << e.what();
        }
    }
    // A text with all that it needs loads.
    TTestForm form(nullptr, kDialog);
    EXPECT_EQ("Dialog", form.Name());
    EXPECT_EQ("X", form.Label1->Caption());
}

TEST_F(Forms, PictureOfAnUnregisteredClassFailsToLoad)
{
    const std::string withPicture = With(kDialog, "  object Button1: TButton",
                                         "  object Image1: TImage\n    Picture.Resource = 'BANNER'\n  end\n"
                                         "  object Button1: TButton");
    {
        TTestForm form(nullptr, withPicture);
        EXPECT_EQ(2, static_cast<int>(form.Controls().size()) - 1);
    }
    UnregisterPictureClass("TJPEGImage");
    EXPECT_THROW(TTestForm(nullptr, withPicture), EInvalidGraphic);
    RegisterJPEGImage();
}

TEST_F(Forms, ShowModalDisablesTheOtherWindowsUntilClosedAndReleaseDestroysLater)
{
    bool mainDestroyed = false, dialogDestroyed = false;
    auto* main = new TTestForm(Application, With(kDialog, "ClientWidth = 200", "ClientWidth = 300"), &mainDestroyed);
    main->Show();
    ui::Pump(100);
    auto* dialog = new TTestForm(Application, kDialog, &dialogDestroyed);

    bool mainEnabledDuring = true, dialogEnabledDuring = false;
    int mainClicksDuring = -1;
    TTimer watcher(nullptr);
    watcher.SetInterval(300);
    watcher.SetOnTimer([&](TObject*) {
        watcher.SetEnabled(false);
        mainEnabledDuring = IsWindowEnabled(main->Handle());
        dialogEnabledDuring = IsWindowEnabled(dialog->Handle());
        // The dialog lies over the middle of the main form; its left part shows.
        ui::ClickAt(main->Handle(), 20, 20);
        mainClicksDuring = main->clicks;
        // The "X" closes it.
        RECT x = dialog->Label1->BoundsRect();
        ui::ClickAt(dialog->Handle(), (x.left + x.right) / 2, (x.top + x.bottom) / 2);
    });
    watcher.Loaded();
    int result = dialog->ShowModal();
    EXPECT_EQ(mrCancel, result);
    EXPECT_FALSE(mainEnabledDuring);
    EXPECT_TRUE(dialogEnabledDuring);
    EXPECT_EQ(0, mainClicksDuring);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_THROW(main->ShowModal(), EInvalidOperation);

    dialog->Release();
    EXPECT_FALSE(dialogDestroyed);
    ui::Pump(100);
    EXPECT_TRUE(dialogDestroyed);
    // The application no longer owns it; the main form is the one left of that name.
    EXPECT_EQ(main, Application.FindComponent("Dialog"));
    delete main;
    EXPECT_TRUE(mainDestroyed);
}

// A control that a handler disables while it has the focus leaves the focus with its form, not
// with no window: the keys still reach the form. Enabled again, it takes the focus back (nothing
// else took it meanwhile), so the keys that worked before work again.
TEST_F(Forms, ADisabledFocusedControlLeavesTheFocusWithItsForm)
{
    TTestForm form(Application, kDialog);
    form.Show();
    ui::Pump(200);
    ASSERT_EQ(form.Button1->Handle(), GetFocus());
    form.Button1->SetEnabled(false);
    EXPECT_EQ(form.Handle(), GetFocus());
    EXPECT_EQ(nullptr, form.ActiveControl());
    ui::PressKey(VK_TAB);  // nothing else to go to
    EXPECT_EQ(form.Handle(), GetFocus());
    form.Button1->SetEnabled(true);
    EXPECT_EQ(form.Button1->Handle(), GetFocus()) << "enabling again gives the focus back";
    ui::PressKey(VK_TAB);  // the only control: it keeps the focus
    EXPECT_EQ(form.Button1->Handle(), GetFocus());
    ui::PressKey(VK_SPACE);
    ui::PressKey(VK_RETURN);
    EXPECT_EQ(2, form.clicks);
    // Disabled while another window is active, the form gets the focus back when it is active again.
    form.Button1->SetEnabled(false);
    {
        ui::BoxCloser closer(VK_RETURN, 150);
        ShowMessage("meanwhile");
    }
    ui::Pump(100);
    EXPECT_EQ(form.Handle(), GetActiveWindow());
    EXPECT_EQ(form.Handle(), GetFocus());
}

TEST_F(Forms, EnterAndSpacePressTheFocusedButton)
{
    TTestForm form(Application, kDialog);
    form.Show();
    ui::Pump(200);
    ASSERT_EQ(form.Button1->Handle(), GetFocus());
    ui::PressKey(VK_RETURN);
    EXPECT_EQ(1, form.clicks);
    ui::PressKey(VK_SPACE);
    EXPECT_EQ(2, form.clicks);
    // A button disabled while it has the focus (as "Optimize..." by its own click) is not
    // pressed again, by key or by a click message.
    form.Button1->SetEnabled(false);
    ui::PressKey(VK_RETURN);
    ui::PressKey(VK_SPACE);
    SendMessageW(form.Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(2, form.clicks);
}

// A click handler that raises, reached through the form's window procedure (a button's
// notification, a label's mouse-up): the error box says it, the message returns to user32, and
// the form goes on taking clicks.
TEST_F(Forms, AClickHandlerThatRaisesInTheWindowProcedureShowsTheErrorBox)
{
    TTestForm form(Application, kDialog);
    form.Show();
    ui::Pump(100);
    const auto clickButton = [&form] {
        SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                     reinterpret_cast<LPARAM>(form.Button1->Handle()));
    };
    const auto clickLabel = [&form] {
        const RECT r = form.Label1->HitRect();
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(form.Handle(), WM_LBUTTONUP, 0, at);
    };
    const struct {
        const char* what;
        TControl* control;
        std::function<void()> click;
    } routes[] = {{"button", form.Button1, clickButton}, {"label", form.Label1, clickLabel}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.what);
        int clicks = 0;
        r.control->SetOnClick([&clicks](TObject*) {
            ++clicks;
            throw ERegistryException("Failed to set data for 'Enable'");
        });
        {
            ui::BoxCloser closer(VK_RETURN, 150);
            r.click();
            ui::Pump(100);
            const std::vector<ui::BoxInfo> boxes = closer.Boxes();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ("Failed to set data for 'Enable'", boxes[0].text);
        }
        EXPECT_FALSE(Application.ErrorBoxOpen());
        r.control->SetOnClick([&clicks](TObject*) { ++clicks; });
        r.click();
        EXPECT_EQ(2, clicks) << "the form took the click after the error";
    }
}
