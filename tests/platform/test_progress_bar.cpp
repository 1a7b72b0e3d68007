// The progress bar: the position it keeps and the one it hands its native control.
#include "support/gtest.h"
#include "support/UiDriver.h"
#include "platform/classlib/Forms.h"

#include <commctrl.h>
#include <vector>

namespace {

class TBarForm : public TForm {
public:
    TProgressBar* Bar = nullptr;
    explicit TBarForm(TComponent* owner) : TForm(owner)
    {
        LoadLayoutText(R"(object BarForm: TBarForm
  BorderStyle = bsNone
  ClientWidth = 200
  ClientHeight = 40
  PixelsPerInch = 96
  object Bar: TProgressBar
    Left = 10
    Top = 10
    Width = 180
    Height = 16
    Min = 10
    Max = 60
  end
end
)",
                       "TBarForm", {Field("Bar", Bar)}, {});
    }
};

// Every PBM_SETPOS the native control receives, by way of a subclass.
std::vector<WPARAM> gSent;
WNDPROC gBarProc = nullptr;
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == PBM_SETPOS) gSent.push_back(wp);
    return CallWindowProcW(gBarProc, h, msg, wp, lp);
}

class ProgressBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
    void SetUp() override
    {
        form = new TBarForm(Application);
        gSent.clear();
        gBarProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(form->Bar->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
    }
    void TearDown() override
    {
        SetWindowLongPtrW(form->Bar->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gBarProc));
        delete form;
    }
    TBarForm* form = nullptr;
};

// Outside the range the bar stands at its end, and the control is told that very position.
TEST_F(ProgressBar, APositionOutsideTheRangeIsClampedForTheControlToo)
{
    const struct {
        int asked, kept;
    } cases[] = {{35, 35}, {250, 60}, {61, 60}, {-5, 10}, {9, 10}, {10, 10}, {60, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE("asked " + std::to_string(c.asked));
        gSent.clear();
        form->Bar->SetPosition(c.asked);
        EXPECT_EQ(c.kept, form->Bar->Position());
        ASSERT_EQ(1u, gSent.size());
        EXPECT_EQ(c.kept, static_cast<int>(gSent[0])) << "sent to the native control";
    }
}

}  // namespace
