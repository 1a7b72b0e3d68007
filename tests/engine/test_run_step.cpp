// The registry work of one step of a run, as the window's run and the command line call it: the
// copy of the original settings first, then the checked groups in order; what fell short, kept
// also when a refused write raises; and the status a run ends with.
#include "support/gtest.h"

#include "engine/RunStep.h"
#include "engine/StatusTexts.h"
#include "platform/classlib/Exception.h"
#include "support/OriginalCopy.h"
#include "support/RunProbe.h"

using ::testing::ElementsAre;

namespace {

class RunStepTest : public ::testing::Test {
protected:
    void SetUp() override { copytest::Remove(); }
    void TearDown() override
    {
        EXPECT_EQ(0, seam.OpenHandles());
        copytest::Remove();
    }
    // The procedures whose key the step asked for, in order.
    std::vector<std::string> Procedures() const
    {
        std::vector<std::string> out;
        for (const std::string& key : seam.ProcedureOpens()) out.push_back(runtest::ProcedureOf(key));
        return out;
    }
    RegistrySeam seam;
};

struct CheckedCase {
    const char* name;
    CheckedGroups checked;  // cDefrag, cPrefetch, cBoot, cCache
    std::vector<std::string> procedures;
};
class CheckedGroupsOfAStep : public RunStepTest, public ::testing::WithParamInterface<CheckedCase> {};

TEST_P(CheckedGroupsOfAStep, SaveTheCopyFirstThenApplyTheCheckedGroupsInOrder)
{
    RunFindings findings;
    ApplyRunStep(GetParam().checked, findings);
    EXPECT_EQ(GetParam().procedures, Procedures());
    const bool any = !GetParam().procedures.empty();
    EXPECT_EQ(any, findings.originalsSaved);
    EXPECT_EQ(any, copytest::Exists(copytest::Path())) << "the copy is made only for a step that changes something";
    if (!any) {
        EXPECT_TRUE(seam.Calls().empty()) << "no registry access at all";
    }
    EXPECT_FALSE(findings.originalsUnsaved || findings.keyRefused || findings.notAllChanged);
    EXPECT_STREQ(kStatusOptimized, RunEndStatus(findings));
}

INSTANTIATE_TEST_SUITE_P(
    RunStep, CheckedGroupsOfAStep,
    ::testing::Values(CheckedCase{"All", {true, true, true, true}, {runtest::kAllSeven.begin(), runtest::kAllSeven.end()}},
                      CheckedCase{"BootAndCache", {false, false, true, true},
                                  {"RemoveRemoteNamespaces", "DisableStillImageService", "AllowSaveSettings",
                                   "DisableNetCrawling", "EnlargeMftZone"}},
                      CheckedCase{"None", {false, false, false, false}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The copy is asked for once a run: a step after the one that saved it goes straight on.
TEST_F(RunStepTest, ALaterStepDoesNotAskForTheCopyAgain)
{
    RunFindings findings;
    ApplyRunStep({true, false, false, false}, findings);
    ASSERT_TRUE(findings.originalsSaved);
    copytest::Remove();
    ApplyRunStep({true, false, false, false}, findings);
    EXPECT_FALSE(copytest::Exists(copytest::Path()));
    EXPECT_THAT(Procedures(), ElementsAre("EnableBootDefrag", "EnableBootDefrag"));
}

TEST_F(RunStepTest, ACopyThatCannotBeSavedChangesNothing)
{
    copytest::WriteBytes(copytest::Folder(), "not a folder");
    RunFindings findings;
    ApplyRunStep({true, true, true, true}, findings);
    EXPECT_TRUE(findings.originalsUnsaved);
    EXPECT_FALSE(findings.originalsSaved);
    EXPECT_TRUE(seam.ProcedureOpens().empty());
    EXPECT_STREQ(kStatusStoppedOriginals, RunEndStatus(findings));
    DeleteFileA(copytest::Folder().c_str());
}

// What fell short before a refused write raised stays found: the end does not claim more.
TEST_F(RunStepTest, ARefusedWriteRaisesAndKeepsWhatFellShortBeforeIt)
{
    seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE);
    seam.RefuseWrite(settings::OnlyValueOf("AllowSaveSettings"));
    RunFindings findings;
    findings.originalsSaved = true;  // the copy reads HKLM, which is refused here
    EXPECT_THROW(ApplyRunStep({true, true, true, true}, findings), ERegistryException);
    EXPECT_TRUE(findings.keyRefused);
    EXPECT_THAT(Procedures(), ElementsAre("EnableBootDefrag", "EnablePrefetch", "RemoveRemoteNamespaces",
                                          "DisableStillImageService", "AllowSaveSettings"));
    EXPECT_STREQ(kStatusPartlyRefused, RunEndStatus(findings));
}

TEST(RunEndStatus, TheMostTellingShortfallNamesTheEnd)
{
    const struct {
        RunFindings findings;
        const char* status;
    } cases[] = {
        {{true, false, false, false}, kStatusOptimized},
        {{true, false, false, true}, kStatusPartlyNotChanged},
        {{true, false, true, true}, kStatusPartlyRefused},
        {{false, true, false, false}, kStatusStoppedOriginals},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.status, RunEndStatus(c.findings)) << c.status;
}

}  // namespace
