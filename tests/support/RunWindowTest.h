#pragma once
#include <optional>
#include "support/MainWindowTest.h"
#include "support/RegistrySeam.h"
#include "support/LayoutPoints.h"
#include "support/RunProbe.h"

// The main window with the registry seam and a run probe watching it, for the optimization run.
class RunWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        seam.emplace();
        probe.emplace(*seam);
    }
    // The probe unhooks the buttons, so it goes before the window; the cursor is reset whatever
    // state the run left it in.
    void TearDown() override
    {
        probe.reset();
        seam.reset();
        Screen.SetCursor(crDefault);
        MainWindowTest::TearDown();
    }
    // A real click in the middle of the control, where the layout puts it.
    static void Click(const TControl& c) { ui::ClickAt(Main(), layout::Main().Centre(c.Name())); }
    // A real click on "Optimize...".
    static void Optimize() { Click(*wndQuarvine->btnOtimizar); }

    std::optional<RegistrySeam> seam;
    std::optional<runtest::RunProbe> probe;
};
