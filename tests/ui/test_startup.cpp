#include "support/gtest.h"
#include "support/UiDriver.h"
#include "platform/Forms.h"

// The program started as a user starts it: its own process under Wine, on the test's display.

namespace {

struct Shown {
    RECT rect{};
    LONG style = 0;
    int windows = 0;
};

Shown StartAndLook(ui::Program& program)
{
    Shown s;
    HWND w = program.WaitForWindow(10000);
    if (!w) return s;
    Sleep(500);
    s.windows = static_cast<int>(ui::VisibleWindowsOfProcess(program.Pid()).size());
    GetWindowRect(w, &s.rect);
    s.style = GetWindowLongW(w, GWL_STYLE);
    return s;
}

}

TEST(Startup, OneBorderlessWindowCentredOnTheScreen)
{
    ui::Program program;
    ASSERT_TRUE(program.Started()) << "CreateProcess failed: " << GetLastError();
    Shown s = StartAndLook(program);
    EXPECT_EQ(1, s.windows);
    EXPECT_EQ(408, s.rect.right - s.rect.left);
    EXPECT_EQ(273, s.rect.bottom - s.rect.top);
    EXPECT_EQ((GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2, s.rect.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYVIRTUALSCREEN) - 273) / 2, s.rect.top);
    EXPECT_EQ(0, s.style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(s.style & WS_POPUP);
}
