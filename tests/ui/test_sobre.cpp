#include "support/gtest.h"
#include "support/LayoutPoints.h"
#include "support/DialogDriver.h"
#include "support/RegistrySeam.h"
#include "support/ReplacedCall.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "ui/sobre.h"
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

// The About dialog, shown as the main window shows it: its layout, its look, and the link, both
// with the shell call watched and through Wine's real shell to a stand-in browser.

using dialogs::ColourNear;
using dialogs::LayoutRow;
using testing::ElementsAre;

namespace {

const std::string kAddress = "http://www.quarvine.com.br";

// In dialog coordinates.
POINT Link() { return layout::About().Centre("Label3"); }
POINT CloseMark() { return layout::About().Centre("Label5"); }

const LayoutRow kLayout[] = {
    {"Shape1", "TShape", 0, 0, 281, 133, nullptr, 0, 0, 0, crDefault, -1},
    {"Label1", "TLabel", 16, 16, 185, 19, "Quarvine Zelbrik! 1.1a", -16, fsBold, clWindowText, crDefault, -1},
    {"Label2", "TLabel", 16, 40, 182, 14, nullptr, -12, 0, clWindowText, crDefault, -1},
    {"Label3", "TLabel", 80, 72, 183, 14, "http://www.quarvine.com.br", -12, fsBold, clBlue, crHandPoint, -1},
    {"Label5", "TLabel", 256, 8, 13, 23, "X", -19, fsBold, clBlue, crHandPoint, -1},
    {"Label6", "TLabel", 24, 104, 222, 11, nullptr, -9, 0, clWindowText, crDefault, -1},
    {"Label4", "TLabel", 16, 72, 53, 14, "Website:", -12, fsBold, clWindowText, crDefault, -1},
};

// Records the calls OpenSite makes instead of reaching the shell.
struct ShellCall {
    HWND parent;
    bool nullVerb;
    std::string file;
    bool nullParameters, nullDirectory;
    INT show;
};
std::vector<ShellCall> gShellCalls;
HINSTANCE WINAPI RecordShellExecute(HWND parent, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show)
{
    gShellCalls.push_back({parent, verb == nullptr, file ? file : "(null)", parameters == nullptr,
                           directory == nullptr, show});
    return reinterpret_cast<HINSTANCE>(42);
}

class AboutDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
    // Wine's browser setting, which some cases change, as it was before each.
    const regtest::SavedValue browsers_{HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser", "Browsers"};
    void TearDown() override
    {
        shell_.reset();
        ui::Pump(50);
        EXPECT_EQ(nullptr, Form1);
        EXPECT_TRUE(ui::FindMessageBoxes().empty());
    }
    void WatchShell()
    {
        gShellCalls.clear();
        shell_.emplace(&RecordShellExecute);
    }
    std::optional<ReplacedCall<&TSystemCalls::shellExecute>> shell_;
};

void ExpectOneSiteRequest(const ShellCall& c, const std::string& address)
{
    EXPECT_EQ(Application.Handle(), c.parent);
    EXPECT_TRUE(c.nullVerb);
    EXPECT_EQ(address, c.file);
    EXPECT_TRUE(c.nullParameters);
    EXPECT_TRUE(c.nullDirectory);
    EXPECT_EQ(SW_SHOWNORMAL, c.show);
}

// The stand-in browser's notes: one address per line. A Unix path: the C++ library here is the
// native one.
std::string BrowserLogPath()
{
    char work[MAX_PATH] = "";
    GetEnvironmentVariableA("QZ_TEST_WORK", work, MAX_PATH);
    return std::string(work) + "/browser.log";
}
std::vector<std::string> BrowserLog()
{
    std::vector<std::string> lines;
    std::ifstream in(BrowserLogPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
void UseBrowser(const std::string& browsers)
{
    regtest::WriteValue(HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser", "Browsers",
                        {REG_SZ, regtest::Sz(browsers)});
    std::remove(BrowserLogPath().c_str());
}

}  // namespace

TEST_F(AboutDialog, LoadsItsLayout)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        // Opened with no other window of the program on screen: owned by the application's.
        dialogs::ExpectDialogWindow(d, "Form1", 281, 133, Application.Handle());
        dialogs::ExpectLayout(d, kLayout);
        dialogs::ExpectDialogEdgeShape(*d.Shape1);
        // Texts of our own: a credit and a one-line notice, each on one line inside the window.
        EXPECT_NE(std::string::npos, d.Label2->Caption().find("Quarvine"));
        EXPECT_FALSE(d.Label6->Caption().empty());
        for (TLabel* l : {d.Label1, d.Label2, d.Label3, d.Label6, d.Label4}) {
            EXPECT_LE(l->Left() + l->Width(), 281 - 8) << l->Name();
        }
        // The link is built from the one host constant, and clears "Website:".
        EXPECT_EQ(SiteAddress(kSiteHost), d.Label3->Caption());
        EXPECT_GT(d.Label3->Left(), d.Label4->Left() + d.Label4->Width());
        // Nothing takes the focus.
        EXPECT_TRUE(d.TabList().empty());
    }));
}

TEST_F(AboutDialog, PixelsShowEdgeBlueXBlueLinkAndDarkTexts)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::Pump(100);
        ui::Capture cap(d.Handle());
        ASSERT_EQ(281, cap.Width());
        ASSERT_EQ(133, cap.Height());
        auto blue = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 80; };
        dialogs::ExpectSolidEdge(cap, 281, 133, RGB(210, 210, 210));
        EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(230, 50));
        EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(140, 92));

        RECT x = d.Label5->BoundsRect(), link = d.Label3->BoundsRect();
        EXPECT_GT(cap.Count(x.left, x.top, x.right, x.bottom, ColourNear(RGB(0, 0, 255), 40)), 20);
        EXPECT_GT(cap.Count(link.left, link.top, link.right, link.bottom, ColourNear(RGB(0, 0, 255), 40)), 200);
        // Blue only in the "X" and the link.
        int blueInBoth = cap.Count(x.left - 2, x.top, x.right + 4, x.bottom, blue) +
                         cap.Count(link.left, link.top, link.right + 4, link.bottom, blue);
        EXPECT_EQ(blueInBoth, cap.Count(0, 0, 281, 133, blue));
        for (TLabel* l : {d.Label1, d.Label2, d.Label4, d.Label6}) {
            RECT r = l->BoundsRect();
            EXPECT_GT(cap.Count(r.left, r.top, r.right, r.bottom, ColourNear(RGB(0, 0, 0), 80)), 40) << l->Name();
        }
        // "Website:" is bold: its strokes are thicker than the credit line's.
        auto darkShare = [&](TLabel* l) {
            RECT r = l->BoundsRect();
            return double(cap.Count(r.left, r.top, r.right, r.bottom, ColourNear(RGB(0, 0, 0), 100))) /
                   ((r.right - r.left) * (r.bottom - r.top));
        };
        EXPECT_GT(darkShare(d.Label4), 1.3 * darkShare(d.Label2));
    }));
}

TEST_F(AboutDialog, LinkAsksTheShellOncePerClickAndTheDialogStaysOpen)
{
    WatchShell();
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), ui::CursorAt(d.Handle(), Link()));
        EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), ui::CursorAt(d.Handle(), CloseMark()));
        EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), ui::CursorAt(d.Handle(), layout::About().Centre("Label4")));
        ui::ClickAt(d.Handle(), Link());
        ASSERT_EQ(1u, gShellCalls.size());
        ExpectOneSiteRequest(gShellCalls[0], kAddress);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        // Anywhere along the address.
        RECT link = d.Label3->BoundsRect();
        ui::ClickAt(d.Handle(), link.right - 3, link.bottom - 2);
        ASSERT_EQ(2u, gShellCalls.size());
        ExpectOneSiteRequest(gShellCalls[1], kAddress);
        EXPECT_TRUE(d.Visible());
        ui::ClickAt(d.Handle(), CloseMark());
        EXPECT_EQ(mrCancel, d.ModalResult());
    }));
    EXPECT_EQ(2u, gShellCalls.size());
}

// The link, the "X" and the other labels react to the mouse where their text shows; the link
// asks the shell from its last column of pixels.
TEST_F(AboutDialog, LabelsReactExactlyWhereTheirTextShows)
{
    WatchShell();
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::Pump(100);
        const ui::Capture cap(d.Handle());
        dialogs::ExpectLabelsReactWhereTheyShow(d, cap);
        const RECT link = dialogs::InkOf(cap, *d.Label3);
        ui::ClickAt(d.Handle(), link.right - 1, (link.top + link.bottom) / 2);
        EXPECT_EQ(1u, gShellCalls.size());
        ui::ClickAt(d.Handle(), d.Label3->BoundsRect().right, (link.top + link.bottom) / 2);
        EXPECT_EQ(1u, gShellCalls.size());
    }));
}

TEST_F(AboutDialog, OpenSiteOpensHttpAndTheHostItIsGiven)
{
    WatchShell();
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        d.OpenSite("example.org");
        d.OpenSite(kSiteHost);
    }));
    ASSERT_EQ(2u, gShellCalls.size());
    ExpectOneSiteRequest(gShellCalls[0], "http://example.org");
    ExpectOneSiteRequest(gShellCalls[1], kAddress);
}

TEST_F(AboutDialog, OtherLabelsAndKeysDoNothing)
{
    WatchShell();
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        const layout::FormLayout form = layout::About();
        struct {
            const char* what;
            POINT at;
        } clicks[] = {{"title", form.Centre("Label1")},
                      {"credit", form.Centre("Label2")},
                      {"Website:", form.Centre("Label4")},
                      {"notice", form.Centre("Label6")},
                      {"left of X", form.Free("Label5", -6, 11)},
                      {"empty", form.Free("Form1", 200, 125)},
                      {"under the link", form.Free("Label3", 40, 20)}};
        for (const auto& c : clicks) {
            ui::ClickAt(d.Handle(), c.at.x, c.at.y);
            EXPECT_TRUE(d.Visible()) << c.what;
            EXPECT_EQ(mrNone, d.ModalResult()) << c.what;
        }
        // Before Tab has reached the link, Enter and Space have nothing to press. (Escape
        // closes, Tab reaches the link: tests/ui/test_keys.cpp.)
        for (WORD key : {WORD(VK_RETURN), WORD(VK_SPACE), WORD('X')}) {
            ui::PressKey(key);
            EXPECT_TRUE(d.Visible()) << key;
            EXPECT_EQ(mrNone, d.ModalResult()) << key;
        }
        ui::Pump(100);
        EXPECT_TRUE(ui::FindMessageBoxes().empty());
    }));
    EXPECT_TRUE(gShellCalls.empty());
}

// Through Wine's real shell: winebrowser hands the address (with a slash added) to the browsers
// named in its settings; here that is a script that only writes the address down.
TEST_F(AboutDialog, LinkReachesTheBrowserThroughTheShell)
{
    UseBrowser(testenv::SourceDir() + "/tests/support/record_browser.sh");
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::ClickAt(d.Handle(), Link());
        EXPECT_TRUE(ui::PumpUntil([] { return BrowserLog().size() >= 1; }, 15000));
        EXPECT_TRUE(d.Visible());
        ui::ClickAt(d.Handle(), Link());
        EXPECT_TRUE(ui::PumpUntil([] { return BrowserLog().size() >= 2; }, 15000));
        ui::Pump(1000);  // nothing more comes
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        EXPECT_TRUE(ui::FindMessageBoxes().empty());
    }));
    EXPECT_THAT(BrowserLog(), ElementsAre(kAddress + "/", kAddress + "/"));
}

TEST_F(AboutDialog, WithNoBrowserTheProgramSaysNothing)
{
    UseBrowser("");
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::ClickAt(d.Handle(), Link());
        // Give the shell and winebrowser time to try and fail.
        DWORD end = GetTickCount() + 4000;
        while (static_cast<int>(end - GetTickCount()) > 0) {
            ui::Pump(100);
            EXPECT_TRUE(ui::FindMessageBoxes().empty());
            EXPECT_THAT(ui::VisibleWindowsOfProcess(0), ElementsAre(d.Handle()));
        }
        // Still open and usable: the link again, then the "X".
        ui::ClickAt(d.Handle(), Link());
        ui::Pump(500);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        ui::ClickAt(d.Handle(), CloseMark());
        EXPECT_EQ(mrCancel, d.ModalResult());
    }));
    EXPECT_TRUE(BrowserLog().empty());
}
