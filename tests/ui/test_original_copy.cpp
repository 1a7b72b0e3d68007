// The copy of the original settings as the optimization run makes it, on the real main window:
// there before the first procedure, brought back whole by `regedit /s` after the run, left as it
// was by later runs, and a run that cannot make it changes nothing.
#include "support/gtest.h"

#include "support/OriginalCopy.h"
#include "engine/Catalogue.h"
#include "engine/StatusTexts.h"
#include <optional>
#include "support/ReplacedCall.h"
#include "support/RunWindowTest.h"

using namespace expectedsettings;

namespace {

const char kNotSaved[] = "Status: Stopped: the original settings could not be saved.";

// The window timer's stand-in: it only marks the timer armed; the test delivers every tick.
UINT_PTR WINAPI ArmOnly(HWND, UINT_PTR id, UINT, TIMERPROC) { return id; }

class OriginalCopyRun : public RunWindowTest {
protected:
    void SetUp() override
    {
        copytest::Remove();
        timers_.emplace(&ArmOnly);
        RunWindowTest::SetUp();
    }
    void TearDown() override
    {
        RunWindowTest::TearDown();
        timers_.reset();
    }
    std::optional<ReplacedCall<&TSystemCalls::setTimer>> timers_;
    static TwndQuarvine& W() { return *wndQuarvine; }
    // One tick, delivered as the armed window timer delivers it, its registry work let finish.
    static void Tick()
    {
        ASSERT_TRUE(W().Timer1->Enabled()) << "a tick needs an armed timer";
        TickThrough();
    }
    // A whole run from a real click on "Optimize...".
    void Run()
    {
        Optimize();
        for (int i = 0; i < 4 && W().Timer1->Enabled(); ++i) Tick();
    }
    void ExpectStoppedBeforeAnyChange(const std::string& before)
    {
        EXPECT_EQ(std::string(kNotSaved) + " | bar 0 | default | off", runtest::RunState());
        for (TButton* b : {W().btnOtimizar, W().btnBackup}) {
            EXPECT_TRUE(b->Enabled()) << b->Name();
            EXPECT_TRUE(IsWindowEnabled(b->Handle())) << b->Name();
        }
        EXPECT_TRUE(seam->ProcedureOpens().empty()) << "a procedure ran";
        for (RegistrySeam::Fn writer : {RegistrySeam::Fn::SetValueEx, RegistrySeam::Fn::DeleteValue, RegistrySeam::Fn::DeleteKey})
            EXPECT_TRUE(seam->CallsOf(writer).empty()) << RegistrySeam::Name(writer);
        EXPECT_EQ(before, copytest::StateOfEverything());
        EXPECT_EQ(0, seam->OpenHandles());
    }
};

// The case that matters most: odd originals, a run as the user starts it, then `regedit /s` of the copy
// brings every value and key back byte for byte, absent values and keys absent again.
TEST_F(OriginalCopyRun, AfterARunImportingTheCopyBringsBackTheOddOriginals)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    // Whether the copy is there when the first procedure opens its key.
    int creates = 0;
    bool copyAtFirstProcedure = false;
    seam->Refuse([&](const RegistrySeam::Call& c) {
        if (c.fn == RegistrySeam::Fn::CreateKeyEx && creates++ == 0) copyAtFirstProcedure = copytest::Exists(copytest::Path());
        return LONG(ERROR_SUCCESS);
    });
    Optimize();
    EXPECT_FALSE(copytest::Exists(copytest::Path())) << "the click itself saves nothing";
    Tick();
    EXPECT_TRUE(copyAtFirstProcedure);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", runtest::RunState());
    EXPECT_EQ(28u, seam->ProcedureOpens().size());
    EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));
    ASSERT_NE(before, copytest::StateOfEverything());

    ASSERT_EQ(0, copytest::Import(copytest::Path()));
    EXPECT_EQ(before, copytest::StateOfEverything());
}

// Made once: a second run, after the registry changed, leaves it byte for byte as it was.
TEST_F(OriginalCopyRun, ASecondRunLeavesTheCopyAsItWas)
{
    copytest::PlantOddOriginals();
    Run();
    const std::string first = copytest::Bytes(copytest::Path());
    ASSERT_FALSE(first.empty());
    copytest::PlantOddOriginals();
    regtest::WriteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsMftZoneReservation",
                        {REG_DWORD, regtest::Dword(1)});
    seam->ClearLog();
    Run();
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", runtest::RunState());
    EXPECT_EQ(first, copytest::Bytes(copytest::Path()));
    EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));
    EXPECT_TRUE(seam->CallsOf(RegistrySeam::Fn::QueryValue).empty()) << "the originals were read again";
}

// A profile folder that cannot be written (a plain file where the folder goes: root writes
// anywhere, so permissions would not stop it): the run stops in its first tick before any
// procedure, says why, and leaves no file behind. Once the obstacle is gone, a run works.
TEST_F(OriginalCopyRun, AProfileThatCannotBeWrittenStopsTheRunBeforeAnyChange)
{
    copytest::PlantOddOriginals();
    copytest::WriteBytes(copytest::Folder(), "not a folder");
    const std::vector<std::string> roaming = copytest::Listing(copytest::RoamingFolder());
    const std::string before = copytest::StateOfEverything();
    Optimize();
    Tick();
    ExpectStoppedBeforeAnyChange(before);
    EXPECT_EQ(CursorHandle(crDefault), ui::CursorAt(Main(), W().txtStatus->Left() + 5, W().txtStatus->Top() + 5));
    EXPECT_EQ(roaming, copytest::Listing(copytest::RoamingFolder()));
    EXPECT_EQ("not a folder", copytest::Bytes(copytest::Folder()));

    copytest::Remove();
    seam->ClearLog();
    Run();
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", runtest::RunState());
    EXPECT_TRUE(copytest::Exists(copytest::Path()));
}

// A file at the copy's name that is not a copy (garbage, or a copy cut short) saves nothing: the
// same stop before any change, and the file is left exactly as it was.
TEST_F(OriginalCopyRun, AFileThatIsNotACopyStopsTheRunBeforeAnyChange)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    CreateDirectoryA(copytest::Folder().c_str(), nullptr);
    const std::string garbage = "\xFF\xFEnot the originals";
    copytest::WriteBytes(copytest::Path(), garbage);
    Optimize();
    Tick();
    ExpectStoppedBeforeAnyChange(before);
    EXPECT_EQ(garbage, copytest::Bytes(copytest::Path()));
    EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));
}

// The originals cannot be read (a refused read): the same stop, nothing changed, no file.
TEST_F(OriginalCopyRun, OriginalsThatCannotBeReadStopTheRunBeforeAnyChange)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    seam->Refuse([](const RegistrySeam::Call& c) {
        return c.fn == RegistrySeam::Fn::EnumValue ? LONG(ERROR_ACCESS_DENIED) : LONG(ERROR_SUCCESS);
    });
    Optimize();
    Tick();
    ExpectStoppedBeforeAnyChange(before);
    EXPECT_TRUE(copytest::Listing(copytest::Folder()).empty());
}

// Nothing to change, nothing to save: a run with every box unticked makes no copy (and, as
// before, touches no registry key).
TEST_F(OriginalCopyRun, ARunThatChangesNothingMakesNoCopy)
{
    for (TCheckBox* b : {W().cDefrag, W().cPrefetch, W().cCache, W().cBoot}) {
        Click(*b);
        ASSERT_FALSE(b->Checked());
    }
    seam->ClearLog();
    Run();
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", runtest::RunState());
    EXPECT_TRUE(seam->Calls().empty());
    EXPECT_FALSE(copytest::Exists(copytest::Path()));

    // A box ticked during the run: the copy comes before that tick's first procedure.
    Optimize();
    Tick();
    EXPECT_FALSE(copytest::Exists(copytest::Path()));
    Click(*W().cCache);
    Tick();
    EXPECT_TRUE(copytest::Exists(copytest::Path()));
    EXPECT_EQ(4u, seam->ProcedureOpens().size());
}

// A child named with a zero character below a NameSpace subkey (only the native calls make one).
void PlantUnnameable()
{
    wreg::Key g1 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
    wreg::CreateNative(g1.get(), std::u16string(u"zero\0name", 9));
}
bool UnnameableThere()
{
    wreg::Key g1 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
    return wreg::Exists(g1.get(), std::u16string(u"zero\0name", 9));
}
// Takes it away on every path out of a case, by the program's own deletion with no copy to heed.
struct UnnameableGoes {
    ~UnnameableGoes()
    {
        copytest::Remove();
        Program("RemoveRemoteNamespaces").run();
    }
};

// A subtree the copy cannot hold does not stop the run: it is left in place, said to be a setting
// not changed, and every other setting is saved and made, in this run and the next.
TEST_F(OriginalCopyRun, ASubtreeTheCopyCannotHoldIsLeftInPlaceAndTheRestIsMade)
{
    const UnnameableGoes cleanup;
    copytest::PlantOddOriginals();
    PlantUnnameable();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the run that saves the copy" : "a later run");
        seam->ClearLog();
        Run();
        EXPECT_EQ(std::string(kStatusPartlyNotChanged) + " | bar 100 | default | off", runtest::RunState());
        EXPECT_TRUE(UnnameableThere());
        EXPECT_EQ(regtest::Dword(0), regtest::ReadValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                                                        "NoSaveSettings").data);
        EXPECT_EQ(regtest::Dword(1), regtest::ReadValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                                        "NoNetCrawling").data);
        EXPECT_EQ(regtest::Dword(3), regtest::ReadValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                                                        "NtfsMftZoneReservation").data);
    }
    const std::string text = copytest::Text(copytest::Bytes(copytest::Path()));
    EXPECT_NE(std::string::npos, text.find("; Left in place, not saved: HKEY_LOCAL_MACHINE\\" + kNameSpace + "\\" + kGuid1 + "\r\n"));
}

// Both shortfalls in one run, a key refused and a subtree left in place: the refusal is said,
// since what to do about it (run as an administrator) is known.
TEST_F(OriginalCopyRun, ARefusedKeyIsSaidBeforeASubtreeLeftInPlace)
{
    const UnnameableGoes cleanup;
    copytest::PlantOddOriginals();
    PlantUnnameable();
    seam->Refuse([](const RegistrySeam::Call& c) {
        return c.fn == RegistrySeam::Fn::CreateKeyEx && c.target.find("Policies\\Explorer") != std::string::npos
                   ? LONG(ERROR_ACCESS_DENIED)
                   : LONG(ERROR_SUCCESS);
    });
    Run();
    EXPECT_EQ(std::string(kStatusPartlyRefused) + " | bar 100 | default | off", runtest::RunState());
    EXPECT_TRUE(UnnameableThere());
}

}  // namespace
