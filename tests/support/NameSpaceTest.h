#pragma once
// The main window over a NameSpace key with test-made subtrees in place of the two the boot group
// deletes: each case starts and ends with neither subtree there, and a run's ticks come only from
// the test (the window timer is only marked armed).
#include "support/gtest.h"
#include <optional>
#include <string>
#include "support/ExpectedSettings.h"
#include "support/LayoutPoints.h"
#include "support/MainWindowTest.h"
#include "support/ReplacedCall.h"
#include "support/WideRegistry.h"

namespace nstest {

// The two subkeys the boot group deletes, as wide names.
inline const std::u16string& G1()
{
    static const std::u16string g = wreg::W(expectedsettings::kGuid1);
    return g;
}
inline const std::u16string& G2()
{
    static const std::u16string g = wreg::W(expectedsettings::kGuid2);
    return g;
}

}  // namespace nstest

class NameSpaceTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ClearSubtrees();
        timers_.emplace(&ArmedOnly);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        timers_.reset();
        ClearSubtrees();
    }

    // The NameSpace key, made if missing.
    static wreg::Key NameSpace() { return wreg::Create(HKEY_LOCAL_MACHINE, expectedsettings::kNameSpace); }

    static void ClearSubtrees()
    {
        wreg::Key ns = NameSpace();
        wreg::Remove(ns.get(), nstest::G1());
        wreg::Remove(ns.get(), nstest::G2());
    }
    static bool SubtreesGone()
    {
        wreg::Key ns = NameSpace();
        return !wreg::Exists(ns.get(), nstest::G1()) && !wreg::Exists(ns.get(), nstest::G2());
    }
    // A run of the "Optimize boot files." group alone, clicked and ticked through to its end.
    static void RunBootGroupOnly()
    {
        for (TCheckBox* b : {wndQuarvine->cDefrag, wndQuarvine->cPrefetch, wndQuarvine->cCache}) b->SetChecked(false);
        ui::ClickAt(Main(), layout::Main().Centre("btnOtimizar"));
        TTimer& t = *wndQuarvine->Timer1;
        ASSERT_TRUE(t.Enabled()) << "the click started a run";
        for (int i = 0; i < 4 && t.Enabled(); ++i) TickThrough();
        EXPECT_FALSE(t.Enabled()) << "four ticks end the run";
    }

private:
    static UINT_PTR WINAPI ArmedOnly(HWND, UINT_PTR id, UINT, TIMERPROC) { return id; }
    std::optional<ReplacedCall<&TSystemCalls::setTimer>> timers_;
};
