#pragma once
#include "support/gtest.h"
#include "support/UiDriver.h"
#include "ui/pQuarvineZELBRIK.h"

// A fresh main window for every test, created and shown as the program does it, gone afterwards.
// Fixtures with more to set up or check derive from this one and call its SetUp/TearDown.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
    void SetUp() override
    {
        Application.CreateForm(wndQuarvine);
        wndQuarvine->Show();
        ui::Pump(300);
    }
    // Restores first, so that a test which left the application minimized cannot leak that into
    // the next one.
    void TearDown() override
    {
        Application.Restore();
        delete wndQuarvine;
        wndQuarvine = nullptr;
        ui::Pump(50);
    }
    static HWND Main() { return wndQuarvine->Handle(); }
    // Runs the message loop until the registry work a tick handed to the run's worker thread is
    // done and its end (the bar, the status, an error box) has been shown.
    static void FinishRunWork()
    {
        EXPECT_TRUE(ui::PumpUntil([] { return !wndQuarvine->RunWorkInHand(); }, 60000))
            << "the registry work of a step did not end";
    }
    // One tick, delivered as the armed window timer delivers it (through the event guard), and
    // its work let finish.
    static void TickThrough()
    {
        TTimer& t = *wndQuarvine->Timer1;
        Application.Guard([&t] { t.OnTimer()(&t); });
        FinishRunWork();
    }
};
