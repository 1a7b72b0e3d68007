#include <algorithm>
#include <cstdio>
#include <functional>
#include "support/gtest.h"
#include "platform/system/Handles.h"
#include "support/LayoutPoints.h"
#include "support/DialogDriver.h"
#include "support/ExpectedSettings.h"
#include "support/OriginalCopy.h"
#include "support/RegistrySeam.h"
#include "support/UiDriver.h"
#include "ui/backup.h"

// The Restore dialog, shown as the main window shows it, worked as a user would, with the restore
// set landing in the prefix's real registry.

using dialogs::ColourNear;
using dialogs::LayoutRow;
using regtest::Dword;
using regtest::Sz;
using regtest::Value;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using expectedsettings::After;

// The restore set's three keys, as paths under HKLM and as the seam names them.
const std::string kBootKey = settings::KeyPath(settings::Named("RestoreBootDefrag"));
const std::string kFileSystemKey = settings::KeyPath(settings::Named("RestoreMftZone"));
const std::string kPrefetchKey = settings::KeyPath(settings::Named("RestorePrefetch"));
const std::string kBootPath = settings::RootedKey(settings::Named("RestoreBootDefrag"));
const std::string kFileSystemPath = settings::RootedKey(settings::Named("RestoreMftZone"));
const std::string kPrefetchPath = settings::RootedKey(settings::Named("RestorePrefetch"));

// Button1's middle, and the "X", in dialog coordinates.
POINT RestoreButton() { return layout::Backup().Centre("Button1"); }
POINT CloseMark() { return layout::Backup().Centre("Label5"); }

const LayoutRow kLayout[] = {
    {"Shape1", "TShape", 0, 0, 336, 125, nullptr, 0, 0, 0, crDefault, -1},
    {"Shape2", "TShape", 15, 48, 306, 33, nullptr, 0, 0, 0, crDefault, -1},
    {"Label5", "TLabel", 312, 8, 13, 23, "X", -19, fsBold, clBlue, crHandPoint, -1},
    {"Label1", "TLabel", 16, 16, 82, 19, "Backups...", -16, fsBold, clWindowText, crDefault, -1},
    {"Label2", "TLabel", 32, 56, 261, 14, "Recover the original configurations of Windows.", -12, 0, clWindowText,
     crDefault, -1},
    {"Button1", "TButton", 200, 88, 121, 25, "Restore...", -12, 0, clWindowText, crDefault, 0},
};

// The registry as an optimization leaves it, so that a restore visibly changes every value.
void WriteOptimizedValues()
{
    for (const char* tweak : {"EnableBootDefrag", "EnlargeMftZone", "EnablePrefetch"}) {
        const settings::Procedure& p = settings::Named(tweak);
        for (const settings::Setting& v : p.values) regtest::WriteValue(p.root, settings::KeyPath(p), v.name, After(v));
    }
}

struct Values {
    Value optimizeComplete, enable, mftZone, superfetch, prefetcher;
    bool operator==(const Values&) const = default;
};
Values ReadValues()
{
    return {regtest::ReadValue(HKEY_LOCAL_MACHINE, kBootKey, "OptimizeComplete"),
            regtest::ReadValue(HKEY_LOCAL_MACHINE, kBootKey, "Enable"),
            regtest::ReadValue(HKEY_LOCAL_MACHINE, kFileSystemKey, "NtfsMftZoneReservation"),
            regtest::ReadValue(HKEY_LOCAL_MACHINE, kPrefetchKey, "EnableSuperfetch"),
            regtest::ReadValue(HKEY_LOCAL_MACHINE, kPrefetchKey, "EnablePrefetcher")};
}
const Values kOptimized{After("EnableBootDefrag", 0), After("EnableBootDefrag", 1), After("EnlargeMftZone", 0),
                        After("EnablePrefetch", 0), After("EnablePrefetch", 1)};
const Values kRestored{After("RestoreBootDefrag", 0), After("RestoreBootDefrag", 1), After("RestoreMftZone", 0),
                       After("RestorePrefetch", 0), After("RestorePrefetch", 1)};

std::string Snapshot()
{
    return regtest::Snapshot(HKEY_LOCAL_MACHINE, kBootKey) + "|" +
           regtest::Snapshot(HKEY_LOCAL_MACHINE, kFileSystemKey) + "|" +
           regtest::Snapshot(HKEY_LOCAL_MACHINE, kPrefetchKey);
}

class RestoreDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
    void SetUp() override { WriteOptimizedValues(); }
    void TearDown() override
    {
        ui::Pump(50);
        EXPECT_EQ(nullptr, Form2);
        EXPECT_TRUE(ui::FindMessageBoxes().empty());
    }
    // Presses "Restore..." with a mouse click and waits for its work (beside the window) to end;
    // the message boxes it opens are read and closed.
    static void PressRestore(TForm2& d)
    {
        ui::ClickAt(d.Handle(), RestoreButton());
        EXPECT_TRUE(ui::PumpUntil([&] { return !d.RestoreInHand(); }, 60000)) << "the restore never ended";
    }
};

void ExpectPlainBox(const ui::BoxInfo& box, const std::string& text)
{
    EXPECT_EQ("Quarvine Zelbrik!", box.caption);
    EXPECT_EQ(text, box.text);
    EXPECT_FALSE(box.hasIcon);
    EXPECT_THAT(box.buttons, ElementsAre("OK"));
}

}  // namespace

TEST_F(RestoreDialog, LoadsItsLayout)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        // Opened with no other window of the program on screen: owned by the application's.
        dialogs::ExpectDialogWindow(d, "Form2", 336, 125, Application.Handle());
        dialogs::ExpectLayout(d, kLayout);
        dialogs::ExpectDialogEdgeShape(*d.Shape1);
        dialogs::ExpectShape(*d.Shape2, RGB(218, 218, 218), psDot, 1, clWhite);
        EXPECT_EQ(BS_PUSHBUTTON, GetWindowLongW(d.Button1->Handle(), GWL_STYLE) & BS_TYPEMASK);
    }));
}

TEST_F(RestoreDialog, PixelsShowEdgeDottedBoxBlueXAndTexts)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        ui::Pump(100);
        ui::Capture cap(d.Handle());
        ASSERT_EQ(336, cap.Width());
        ASSERT_EQ(125, cap.Height());
        const COLORREF white = RGB(255, 255, 255), dot = RGB(218, 218, 218);

        // The 2-pixel edge draws solid: dashes need a 1-pixel pen.
        dialogs::ExpectSolidEdge(cap, 336, 125, RGB(210, 210, 210));
        EXPECT_EQ(white, cap.Pixel(150, 30));
        EXPECT_EQ(white, cap.Pixel(100, 100));
        // The dotted box at (15,48) 306 x 33: dots and gaps on each side, white inside apart from text.
        dialogs::ExpectBrokenOutline(cap, {15, 48, 321, 81}, dot, 3, 3);
        EXPECT_EQ(0, cap.Count(16, 49, 320, 55, [&](COLORREF c) { return c != white; }));
        EXPECT_EQ(white, cap.Pixel(14, 60));
        EXPECT_EQ(white, cap.Pixel(322, 60));
        // The blue "X" at the top right, and nothing blue elsewhere.
        RECT x = d.Label5->BoundsRect();
        EXPECT_GT(cap.Count(x.left, x.top, x.right, x.bottom, ColourNear(RGB(0, 0, 255), 40)), 20);
        auto blue = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 80; };
        EXPECT_EQ(cap.Count(x.left - 2, x.top, x.right + 4, x.bottom, blue), cap.Count(0, 0, 336, 125, blue));
        // The heading and the sentence in dark text; the sentence inside the dotted box.
        EXPECT_GT(cap.Count(16, 16, 98, 35, ColourNear(RGB(0, 0, 0), 80)), 60);
        EXPECT_GT(cap.Count(32, 56, 293, 70, ColourNear(RGB(0, 0, 0), 80)), 150);
        // The classic button face of "Restore...".
        EXPECT_GT(cap.Count(200, 88, 321, 113, ColourNear(GetSysColor(COLOR_BTNFACE), 0)), 1500);
    }));
}

// The "X" and the texts react to the mouse where they show.
TEST_F(RestoreDialog, LabelsReactExactlyWhereTheirTextShows)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        ui::Pump(100);
        dialogs::ExpectLabelsReactWhereTheyShow(d, ui::Capture(d.Handle()));
    }));
}

// (Escape closes it: tests/ui/test_keys.cpp.)
TEST_F(RestoreDialog, FocusIsOnRestoreAndOtherKeysDoNothing)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        EXPECT_EQ(d.Handle(), GetActiveWindow());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
        EXPECT_EQ(std::vector<TWinControl*>{d.Button1}, d.TabList());
        RegistrySeam seam;
        for (WORD key : {WORD(VK_TAB), WORD(VK_BACK), WORD('X')}) {
            ui::PressKey(key);
            ui::Pump(100);
            EXPECT_TRUE(d.Visible()) << key;
            EXPECT_EQ(mrNone, d.ModalResult()) << key;
            EXPECT_EQ(d.Button1->Handle(), GetFocus()) << key;
            EXPECT_TRUE(ui::FindMessageBoxes().empty()) << key;
        }
        EXPECT_TRUE(seam.Calls().empty());
    }));
}

TEST_F(RestoreDialog, XClosesWithoutWriting)
{
    RegistrySeam seam;
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [](TForm2& d) {
        // Only the "X" closes: clicks on the heading, the sentence, the box and the bare places
        // left of the "X" do nothing.
        const layout::FormLayout form = layout::Backup();
        for (POINT p : {form.Centre("Label1"), form.Centre("Label2"), form.At("Shape2", 5, 27),
                        form.Free("Label5", -12, 22), form.Free("Label5", -7, 11)}) {
            ui::ClickAt(d.Handle(), p.x, p.y);
            EXPECT_EQ(mrNone, d.ModalResult()) << p.x << "," << p.y;
        }
        EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), ui::CursorAt(d.Handle(), CloseMark()));
        EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), ui::CursorAt(d.Handle(), form.Centre("Label2")));
        ui::ClickAt(d.Handle(), CloseMark());
        EXPECT_EQ(mrCancel, d.ModalResult());
    }));
    EXPECT_TRUE(seam.Calls().empty()) << testing::PrintToString(seam.Trace());
    EXPECT_EQ(kOptimized, ReadValues());
}

TEST_F(RestoreDialog, RestoreWritesTheRestoreSetInOrderAndSaysRestored)
{
    RegistrySeam seam;
    ui::BoxCloser closer(VK_RETURN);
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        PressRestore(d);
        // Still open, focus back on the button.
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
    }));
    EXPECT_EQ(kRestored, ReadValues());
    EXPECT_THAT(seam.ProcedureOpens(), ElementsAre(kBootPath, kFileSystemPath, kPrefetchPath));
    // The copy of the original settings is read first, and nothing but read.
    std::vector<std::string> trace = seam.Trace();
    const auto firstWrite = std::find_if(trace.begin(), trace.end(),
                                         [](const std::string& t) { return t.starts_with("CreateKeyEx"); });
    for (auto t = trace.begin(); t != firstWrite; ++t)
        EXPECT_TRUE(t->starts_with("OpenKeyEx") || t->starts_with("QueryValue") || t->starts_with("CloseKey") ||
                    t->starts_with("QueryInfoKey") || t->starts_with("EnumKey") || t->starts_with("EnumValue"))
            << *t;
    trace.erase(trace.begin(), firstWrite);
    EXPECT_THAT(trace, ElementsAre("CreateKeyEx HKLM " + std::string(kBootKey),
                                          "SetValueEx " + kBootPath + " OptimizeComplete",
                                          "SetValueEx " + kBootPath + " Enable", "CloseKey " + kBootPath,
                                          "CreateKeyEx HKLM " + std::string(kFileSystemKey),
                                          "SetValueEx " + kFileSystemPath + " NtfsMftZoneReservation",
                                          "CloseKey " + kFileSystemPath,
                                          "CreateKeyEx HKLM " + std::string(kPrefetchKey),
                                          "DeleteValue " + kPrefetchPath + " EnableSuperfetch",
                                          "SetValueEx " + kPrefetchPath + " EnablePrefetcher",
                                          "CloseKey " + kPrefetchPath));
    EXPECT_EQ(0, seam.OpenHandles());
    auto boxes = closer.Boxes();
    ASSERT_EQ(1u, boxes.size());
    ExpectPlainBox(boxes[0], "Restored!");
}

TEST_F(RestoreDialog, TwoPressesWriteTwiceAndEndAsOne)
{
    std::string once;
    {
        ui::BoxCloser closer(VK_RETURN);
        ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) { PressRestore(d); }));
        once = Snapshot();
    }
    WriteOptimizedValues();
    RegistrySeam seam;
    ui::BoxCloser closer(VK_RETURN);
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        PressRestore(d);
        PressRestore(d);
        EXPECT_TRUE(d.Visible());
    }));
    EXPECT_EQ(once, Snapshot());
    EXPECT_THAT(seam.ProcedureOpens(),
                ElementsAre(kBootPath, kFileSystemPath, kPrefetchPath, kBootPath, kFileSystemPath, kPrefetchPath));
    EXPECT_EQ(8u, seam.CallsOf(RegistrySeam::Fn::SetValueEx).size());
    auto boxes = closer.Boxes();
    ASSERT_EQ(2u, boxes.size());
    for (const auto& box : boxes) ExpectPlainBox(box, "Restored!");
}

// The box closes with Enter or Escape, and the keyboard reaches "Restore..." with Enter or Space.
struct KeyCase {
    const char* what;
    WORD press;     // 0: a mouse click on the button
    WORD closeBox;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }
class RestoreKeys : public RestoreDialog, public testing::WithParamInterface<KeyCase> {};

TEST_P(RestoreKeys, BoxClosesAndFocusStaysOnTheButton)
{
    const KeyCase& k = GetParam();
    ui::BoxCloser closer(k.closeBox);
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        if (k.press) ui::PressKey(k.press);
        else PressRestore(d);
        ui::PumpUntil([&] { return !closer.Boxes().empty() && ui::FindMessageBoxes().empty(); }, 15000);
        // Activation goes back to the dialog when the window manager gets to it.
        ui::PumpUntil([&] { return GetActiveWindow() == d.Handle() && GetFocus() == d.Button1->Handle(); }, 10000);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(d.Handle(), GetActiveWindow());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
    }));
    ASSERT_EQ(1u, closer.Boxes().size());
    ExpectPlainBox(closer.Boxes()[0], "Restored!");
    EXPECT_EQ(kRestored, ReadValues());
}

INSTANTIATE_TEST_SUITE_P(Keys, RestoreKeys,
                         testing::Values(KeyCase{"ClickThenEnter", 0, VK_RETURN},
                                         KeyCase{"ClickThenEscape", 0, VK_ESCAPE},
                                         KeyCase{"EnterThenEnter", VK_RETURN, VK_RETURN},
                                         KeyCase{"SpaceThenEscape", VK_SPACE, VK_ESCAPE}),
                         [](const testing::TestParamInfo<KeyCase>& i) { return i.param.what; });

// "Restore..." saves the copy of the original settings before it changes anything. Where it
// cannot (a plain file where the copy's folder goes), nothing is written and the box says why;
// once it can, the copy holds the values from before the defaults.
TEST_F(RestoreDialog, WithoutTheCopyOfTheOriginalsNothingIsRestored)
{
    copytest::Remove();
    copytest::WriteBytes(copytest::Folder(), "in the way");
    const std::string before = Snapshot();
    {
        RegistrySeam seam;
        ui::BoxCloser closer(VK_RETURN);
        ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) { PressRestore(d); }));
        EXPECT_TRUE(seam.ProcedureOpens().empty());
        for (RegistrySeam::Fn writer : {RegistrySeam::Fn::SetValueEx, RegistrySeam::Fn::DeleteValue})
            EXPECT_TRUE(seam.CallsOf(writer).empty()) << RegistrySeam::Name(writer);
        auto boxes = closer.Boxes();
        ASSERT_EQ(1u, boxes.size());
        ExpectPlainBox(boxes[0], "Not restored: the original settings could not be saved.");
    }
    EXPECT_EQ(before, Snapshot());
    EXPECT_EQ(kOptimized, ReadValues());

    copytest::Remove();
    {
        ui::BoxCloser closer(VK_RETURN);
        ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) { PressRestore(d); }));
        auto boxes = closer.Boxes();
        ASSERT_EQ(1u, boxes.size());
        ExpectPlainBox(boxes[0], "Restored!");
    }
    EXPECT_EQ(kRestored, ReadValues());
    const std::string copy = copytest::Text(copytest::Bytes(copytest::Path()));
    EXPECT_NE(std::string::npos, copy.find("\"OptimizeComplete\"=\"Yes\"\r\n\"Enable\"=\"Y\"\r\n")) << "the values from before";
}

// Keys that cannot be opened (no rights on HKLM) are skipped by the procedures; the box then says
// the restore is not complete instead of claiming success.
struct RefusedOpenCase {
    const char* what;
    const char* refusedKey;  // full path below HKLM; null: all of HKLM
    bool bootWritten, mftWritten, prefetchWritten;
};
void PrintTo(const RefusedOpenCase& c, std::ostream* os) { *os << c.what; }
class RefusedOpens : public RestoreDialog, public testing::WithParamInterface<RefusedOpenCase> {};

TEST_P(RefusedOpens, SayNotFullyRestored)
{
    const RefusedOpenCase& c = GetParam();
    RegistrySeam seam;
    if (c.refusedKey) {
        std::string target = std::string("HKLM\\") + c.refusedKey;
        seam.Refuse([target](const RegistrySeam::Call& call) {
            return call.target == target ? LONG(ERROR_ACCESS_DENIED) : LONG(ERROR_SUCCESS);
        });
    } else {
        seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE);
    }
    ui::BoxCloser closer(VK_RETURN);
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        PressRestore(d);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
    }));
    // All three were still called, in order.
    EXPECT_THAT(seam.ProcedureOpens(), ElementsAre(kBootPath, kFileSystemPath, kPrefetchPath));
    Values v = ReadValues();
    EXPECT_EQ(c.bootWritten ? kRestored.optimizeComplete : kOptimized.optimizeComplete, v.optimizeComplete);
    EXPECT_EQ(c.bootWritten ? kRestored.enable : kOptimized.enable, v.enable);
    EXPECT_EQ(c.mftWritten ? kRestored.mftZone : kOptimized.mftZone, v.mftZone);
    EXPECT_EQ(c.prefetchWritten ? kRestored.superfetch : kOptimized.superfetch, v.superfetch);
    EXPECT_EQ(c.prefetchWritten ? kRestored.prefetcher : kOptimized.prefetcher, v.prefetcher);
    EXPECT_EQ(0, seam.OpenHandles());
    auto boxes = closer.Boxes();
    ASSERT_EQ(1u, boxes.size());
    ExpectPlainBox(boxes[0], "Not fully restored: access to some settings was refused.");
}

INSTANTIATE_TEST_SUITE_P(Rights, RefusedOpens,
                         testing::Values(RefusedOpenCase{"AllOfHklm", nullptr, false, false, false},
                                         RefusedOpenCase{"BootKey", kBootKey.c_str(), false, true, true},
                                         RefusedOpenCase{"FileSystemKey", kFileSystemKey.c_str(), true, false, true},
                                         RefusedOpenCase{"PrefetchKey", kPrefetchKey.c_str(), true, true, false}),
                         [](const testing::TestParamInfo<RefusedOpenCase>& i) { return i.param.what; });

// A refused write ends "Restore..." at once: no later procedure, no "Restored!", the error box
// instead, and the dialog stays open and usable.
struct RefusedWriteCase {
    const char* value;
    std::vector<std::string> opens;  // the procedures that ran, by their keys
    Values after;
};
void PrintTo(const RefusedWriteCase& c, std::ostream* os) { *os << "refused write of " << c.value; }
class RefusedWrites : public RestoreDialog, public testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(RefusedWrites, StopBeforeTheBoxAndReachTheErrorBox)
{
    const RefusedWriteCase& c = GetParam();
    RegistrySeam seam;
    seam.RefuseWrite(c.value);
    ui::BoxCloser closer(VK_RETURN);
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        PressRestore(d);
        ui::Pump(100);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
        EXPECT_TRUE(IsWindowEnabled(d.Handle()));
    }));
    EXPECT_THAT(seam.ProcedureOpens(), ElementsAreArray(c.opens));
    EXPECT_EQ(c.after, ReadValues());
    EXPECT_EQ(0, seam.OpenHandles());
    auto boxes = closer.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Quarvine Zelbrik!", boxes[0].caption);
    EXPECT_EQ("Failed to set data for '" + std::string(c.value) + "'", boxes[0].text);
    EXPECT_TRUE(boxes[0].hasIcon);
    EXPECT_THAT(boxes[0].buttons, ElementsAre("OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RefusedWrites,
    testing::Values(
        RefusedWriteCase{"OptimizeComplete", {kBootPath}, kOptimized},
        RefusedWriteCase{"Enable",
                         {kBootPath},
                         {kRestored.optimizeComplete, kOptimized.enable, kOptimized.mftZone, kOptimized.superfetch,
                          kOptimized.prefetcher}},
        RefusedWriteCase{"NtfsMftZoneReservation",
                         {kBootPath, kFileSystemPath},
                         {kRestored.optimizeComplete, kRestored.enable, kOptimized.mftZone, kOptimized.superfetch,
                          kOptimized.prefetcher}},
        RefusedWriteCase{"EnablePrefetcher",
                         {kBootPath, kFileSystemPath, kPrefetchPath},
                         {kRestored.optimizeComplete, kRestored.enable, kRestored.mftZone, kRestored.superfetch,
                          kOptimized.prefetcher}}),
    [](const testing::TestParamInfo<RefusedWriteCase>& i) { return std::string(i.param.value); });

namespace {

// Sends WM_NULL to a window from its own thread, over and over, and keeps the longest wait for an
// answer, until it is destroyed.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window)
        : window_(window), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread_(CreateThread(nullptr, 0, &AnswerWatch::Main, this, 0, nullptr))
    {
    }
    ~AnswerWatch() { Stop(); }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;
    bool Started() const { return stop_ && thread_; }
    // Ends the watch; the longest wait in ms.
    DWORD Stop()
    {
        if (thread_) {
            SetEvent(stop_.get());
            // Its last WM_NULL is answered meanwhile.
            const HANDLE thread = thread_.get();
            while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
                MSG msg;
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            thread_.reset();
        }
        return longest_;
    }

private:
    static DWORD WINAPI Main(void* p)
    {
        auto* self = static_cast<AnswerWatch*>(p);
        while (WaitForSingleObject(self->stop_.get(), 1) == WAIT_TIMEOUT) {
            const DWORD sent = GetTickCount();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(self->window_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            self->longest_ = std::max(self->longest_, GetTickCount() - sent);
        }
        return 0;
    }

    HWND window_;
    UniqueKernelHandle stop_;
    UniqueKernelHandle thread_;
    DWORD longest_ = 0;  // the thread's own until it has ended
};

}  // namespace

// With no copy of the original settings yet, "Restore..." first copies the NameSpace subtrees;
// over a large one that takes seconds, and the dialog answers throughout, takes no second press
// and no close meanwhile, and ends with its one box once the work is done.
TEST_F(RestoreDialog, OverALargeSubtreeTheDialogAnswersThroughoutAndEndsWithItsBox)
{
    constexpr int kKeys = 10000;
    // Generous under load; a dialog that made the copy itself would not answer for a second or more.
    constexpr DWORD kAnswerBound = 500;
    const std::string subtree = expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid1;
    struct PutBack {
        const std::string& subtree;
        ~PutBack()
        {
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, subtree);
            copytest::Remove();
        }
    } putBack{subtree};
    copytest::Remove();
    HKEY guid = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, subtree.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS | regtest::NativeView(), nullptr, &guid, nullptr));
    for (int i = 0; i < kKeys; ++i) {
        HKEY k = nullptr;
        if (RegCreateKeyExA(guid, ("K" + std::to_string(i)).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | regtest::NativeView(), nullptr, &k, nullptr) == ERROR_SUCCESS)
            RegCloseKey(k);
    }
    RegCloseKey(guid);

    ui::BoxCloser closer(VK_RETURN);
    DWORD longest = 0;
    bool wasBusy = false;
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        AnswerWatch watch(d.Handle());
        ASSERT_TRUE(watch.Started());
        ui::ClickAt(d.Handle(), RestoreButton());
        // While the work is in hand, neither a second press nor a close does anything.
        wasBusy = !IsWindowEnabled(d.Button1->Handle());
        const std::function<void()> meanwhile[] = {
            [&] { ui::ClickAt(d.Handle(), RestoreButton()); }, [] { ui::PressKey(VK_RETURN); },
            [] { ui::PressKey(VK_ESCAPE); }, [&] { ui::ClickAt(d.Handle(), CloseMark()); },
            [&] { SendMessageW(d.Handle(), WM_CLOSE, 0, 0); }};
        for (const auto& input : meanwhile) {
            if (IsWindowEnabled(d.Button1->Handle())) break;
            input();
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(mrNone, d.ModalResult());
        }
        EXPECT_TRUE(ui::PumpUntil([&] { return IsWindowEnabled(d.Button1->Handle()) && !closer.Boxes().empty() &&
                                               ui::FindMessageBoxes().empty(); },
                                  120000))
            << "the restore never ended";
        longest = watch.Stop();
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
    }));
    RecordProperty("longest_wait_ms", int(longest));
    std::printf("longest wait for WM_NULL during the restore over %d keys: %u ms\n", kKeys, unsigned(longest));
    EXPECT_TRUE(wasBusy) << "the click returned only once the work was done";
    EXPECT_LT(longest, kAnswerBound);
    auto boxes = closer.Boxes();
    ASSERT_EQ(1u, boxes.size());
    ExpectPlainBox(boxes[0], "Restored!");
    EXPECT_EQ(kRestored, ReadValues());
    EXPECT_TRUE(copytest::Exists(copytest::Path())) << "the copy of the original settings";
}
