// The main window built from damaged copies of its stored layout and banner: every damage is a
// clear error from the loader (what and, for the layout text, which line), the form variable is
// left clear, and nothing the half-built form made stays behind.
#include "support/gtest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include "platform/classlib/Exception.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Layout.h"
#include "support/Pictures.h"
#include "support/ProcessObjects.h"
#include "support/ReplacedCall.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "ui/pQuarvineZELBRIK.h"

using testpics::Bytes;

namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes Raw(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The first occurrence of `from` replaced; the case fails if there is none.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    // Only the first match is changed, and none of the replacements below adds or removes a line
    // break. A line number worked out from the undamaged text therefore still holds for the
    // damaged copy.
    const size_t at = s.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "layout has no " << from;
        return s;
    }
    return s.replace(at, from.size(), to);
}

// 1-based line of the first occurrence of `what`.
int LineOf(const std::string& s, const std::string& what)
{
    const size_t at = s.find(what);
    return at == std::string::npos ? -1 : 1 + int(std::count(s.begin(), s.begin() + at, '\n'));
}

// The window's resources as the loader will see them: damaged ones stand in for the real.
class Resources {
public:
    // Loaded afresh for each object, so a test damages copies and the next test starts again from
    // the stored bytes.
    Resources()
    {
        layout = Text(LoadRcData("TWNDQUARVINE"));
        banner = LoadRcData("BANNER");
    }
    std::string layout;
    Bytes banner;
};

// The program's resources with these in place of some: a reader of the resources for the
// loader, the rest read as the program reads them.
using ResourceReplacement = ReplacedCall<&TSystemCalls::readResource>;
ResourceReplacement::Function StandingInFor(const std::map<std::string, Bytes>& replaced)
{
    return [&replaced](const std::string& name) -> std::optional<Bytes> {
        auto it = replaced.find(name);
        if (it == replaced.end()) return RealSystemCalls().readResource(name);
        return it->second;
    };
}

// Builds the main window with these resources in place of the program's; returns the error.
struct Outcome {
    bool raised = false;
    std::string kind;  // EReadError, EInvalidGraphic, ...
    std::string message;
};

Outcome BuildMainWindow(const std::map<std::string, Bytes>& replaced)
{
    Outcome o;
    TwndQuarvine* window = nullptr;
    try {
        const ResourceReplacement reader(StandingInFor(replaced));
        Application.CreateForm(window);
    } catch (const EReadError& e) {
        o = {true, "EReadError", e.Message()};
    } catch (const EInvalidGraphic& e) {
        o = {true, "EInvalidGraphic", e.Message()};
    } catch (const Exception& e) {
        o = {true, "Exception", e.Message()};
    }
    EXPECT_EQ(nullptr, window) << "the variable of a form that failed to load";
    delete window;
    return o;
}

BOOL CALLBACK CountWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    // TRUE keeps the enumeration going; FALSE would stop it at the first window and the count
    // would never pass 1.
    return TRUE;
}

int ThreadWindows()
{
    int n = 0;
    // Covers the thread's top-level windows, hidden ones included, so a half-built form that was
    // never shown is counted too. Child controls are not counted by themselves.
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&n));
    return n;
}

class DamagedLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
    Resources res;
};

TEST_F(DamagedLayout, EachDamageIsAClearErrorAndLeavesNothingBehind)
{
    const std::string& L = res.layout;
    ASSERT_FALSE(L.empty());
    ASSERT_FALSE(res.banner.empty());
    const Bytes jpeg = testpics::BannerJpeg();

    struct Case {
        const char* what;
        std::map<std::string, Bytes> replaced;
        const char* kind;
        std::vector<std::string> messageParts;
    };
    auto layout = [](const std::string& text) { return std::map<std::string, Bytes>{{"TWNDQUARVINE", Raw(text)}}; };
    auto banner = [&](const Bytes& stream) {
        return std::map<std::string, Bytes>{{"BANNER", stream}};
    };
    auto line = [&](const std::string& what) { return "line " + std::to_string(LineOf(L, what)); };
    const std::string picture = "Error reading layout, " + line("Picture.Resource") + ": picture of fundo: ";
    Bytes corruptJpeg = jpeg;
    for (size_t i = corruptJpeg.size() / 3; i < corruptJpeg.size() / 3 + 64; ++i) corruptJpeg[i] = 0xFF;

    const Case cases[] = {
        {"unknown class", layout(Replace(L, "btnOtimizar: TButton", "btnOtimizar: TBxtton")), "EReadError",
         {line("btnOtimizar: TButton"), "class TBxtton not found"}},
        {"unknown property", layout(Replace(L, "Caption = 'Optimize...'", "Captoin = 'Optimize...'")),
         "EReadError", {line("Caption = 'Optimize...'"), "Captoin"}},
        {"unknown handler", layout(Replace(L, "OnClick = btnOtimizarClick", "OnClick = btnOtimizarKlick")),
         "EReadError", {line("OnClick = btnOtimizarClick"), "btnOtimizarKlick"}},
        {"event the class does not have", layout(Replace(L, "OnClick = btnOtimizarClick", "OnTimer = btnOtimizarClick")),
         "EReadError", {line("OnClick = btnOtimizarClick"), "OnTimer"}},
        {"string for a number", layout(Replace(L, "Caption = 'Optimize...'", "Left = 'Optimize...'")),
         "EReadError", {line("Caption = 'Optimize...'"), "Left"}},
        {"number out of range", layout(Replace(L, "Caption = 'Optimize...'", "Left = 99999999999")),
         "EReadError", {line("Caption = 'Optimize...'"), "range"}},
        {"number beyond 64 bits", layout(Replace(L, "Caption = 'Optimize...'", "Left = 99999999999999999999")),
         "EReadError", {line("Caption = 'Optimize...'"), "number out of range: 99999999999999999999"}},
        {"negative number beyond 64 bits",
         layout(Replace(L, "Caption = 'Optimize...'", "Top = -99999999999999999999")), "EReadError",
         {"Error reading layout, " + line("Caption = 'Optimize...'"), "number out of range: -99999999999999999999"}},
        {"unterminated string", layout(Replace(L, "'Optimize...'", "'Optimize...")), "EReadError",
         {line("'Optimize...'"), "unterminated string"}},
        {"a component missing", layout(Replace(L, "object cBoot: TCheckBox", "object cBooty: TCheckBox")),
         "EReadError", {"cBoot", "not found"}},
        {"a component twice", layout(Replace(L, "object cBoot: TCheckBox", "object cCache: TCheckBox")),
         "EReadError", {line("object cCache: TCheckBox"), "a component named cCache already exists"}},
        {"the last end missing", layout(L.substr(0, L.rfind("end"))), "EReadError", {"'end' expected"}},
        {"cut in half", layout(L.substr(0, L.size() / 2)), "EReadError", {"Error reading layout, line"}},
        {"empty", layout(""), "EReadError", {"Error reading layout, line 1"}},
        {"not text at all", layout(std::string("\x00\xff\x13\x37garbage", 11)), "EReadError",
         {"Error reading layout, line 1"}},
        {"text after the end", layout(L + "\nobject Extra: TLabel\nend\n"), "EReadError", {"after the last 'end'"}},
        {"another form's layout", layout(Replace(L, "wndQuarvine: TwndQuarvine", "Form2: TForm2")), "EReadError",
         {"TForm2"}},
        {"banner resource missing", layout(Replace(L, "Picture.Resource = 'BANNER'", "Picture.Resource = 'BANNERX'")),
         "EReadError", {picture, "Resource BANNERX not found"}},
        {"banner stream cut", banner(Bytes(res.banner.begin(), res.banner.begin() + 40)), "EReadError",
         {picture, "Truncated picture stream"}},
        {"banner of an unknown class", banner(testpics::MakeStream("TBogusImage", jpeg)), "EInvalidGraphic",
         {picture, "Unknown picture class \"TBogusImage\""}},
        {"banner JPEG cut", banner(testpics::MakeStream("TJPEGImage", Bytes(jpeg.begin(), jpeg.begin() + 900))),
         "EInvalidGraphic", {picture, "Damaged picture data"}},
        {"banner JPEG corrupt", banner(testpics::MakeStream("TJPEGImage", corruptJpeg)), "EInvalidGraphic",
         {"Damaged picture data"}},
    };

    // A failing load first: whatever the first form creation sets up for good (fonts, classes)
    // is not counted as left behind.
    BuildMainWindow(cases[0].replaced);
    const int windowsBefore = ThreadWindows();
    const procobjects::Counts before = procobjects::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = BuildMainWindow(c.replaced);
        ASSERT_TRUE(o.raised) << "the damaged window loaded";
        std::printf("%-32s %s: %s\n", c.what, o.kind.c_str(), o.message.c_str());
        EXPECT_EQ(c.kind, o.kind) << o.message;
        for (const std::string& part : c.messageParts) EXPECT_THAT(o.message, ::testing::HasSubstr(part));
        EXPECT_EQ(windowsBefore, ThreadWindows()) << "a window of the failed form is left";
        EXPECT_EQ(nullptr, Application.MainForm());
    }
    procobjects::ExpectNothingLeft(before, "the failed loads left objects behind");
}

// Cut anywhere, the layout is refused with the line it broke on; never a crash.
TEST_F(DamagedLayout, CutAtEveryLineIsRefused)
{
    const std::string& L = res.layout;
    int cuts = 0;
    const size_t lastEnd = L.rfind("end");
    // Each cut keeps whole lines, newline included. In "object A\n  x\nend\n" the newlines are at
    // 8, 12 and 16 and the last "end" at 13, so the cuts come after 8 and 12; cutting after 16
    // would leave the layout complete.
    for (size_t at = L.find('\n'); at < lastEnd; at = L.find('\n', at + 1)) {
        const std::string cut = L.substr(0, at + 1);
        const Outcome o = BuildMainWindow({{"TWNDQUARVINE", Raw(cut)}});
        ++cuts;
        EXPECT_TRUE(o.raised) << "cut after line " << std::count(cut.begin(), cut.end(), '\n');
        EXPECT_EQ("EReadError", o.kind) << o.message;
        EXPECT_THAT(o.message, ::testing::StartsWith("Error reading layout, line ")) << o.message;
    }
    // Without this, a layout with few lines would pass with hardly a cut tried.
    EXPECT_GT(cuts, 100);
}

// And with the real resources the window loads: the cases above failed for their damage alone.
TEST_F(DamagedLayout, TheRealLayoutStillLoads)
{
    TwndQuarvine* window = nullptr;
    {
        const std::map<std::string, Bytes> none;
        const ResourceReplacement reader(StandingInFor(none));
        ASSERT_NO_THROW(Application.CreateForm(window));
    }
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(393, window->fundo->Width());
    delete window;
}

}  // namespace

// The program itself, built with a damaged layout: the error shows in the application's error box
// (as the event loop's errors do), and the program ends with exit code 1 once the box is closed.
namespace {

bool ReadWholeFile(const std::string& unixPath, std::string& bytes)
{
    HANDLE f = CreateFileA(testenv::ToWinePath(unixPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    UniqueKernelHandle file(f);
    bytes.clear();
    // The file is gathered in pieces of up to 64 KB until a read returns no bytes: 150,000 bytes
    // arrive as 65,536, 65,536 and 18,928.
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    return true;
}

bool WriteWholeFile(const std::string& unixPath, const std::string& bytes)
{
    // CREATE_ALWAYS empties a file left by an earlier run, so no old bytes remain after the new
    // ones.
    HANDLE f = CreateFileA(testenv::ToWinePath(unixPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    UniqueKernelHandle file(f);
    DWORD written = 0;
    // A short write counts as failure too, since a partly written program could fail to start for
    // a reason other than the planted damage.
    return WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

TEST(DamagedProgram, ShowsTheErrorInTheErrorBoxAndEndsWithExitCode1)
{
    std::string program;
    ASSERT_TRUE(ReadWholeFile(testenv::BuildDir() + "/" QZ_PROGRAM_FILE, program));
    // Both texts are 20 characters long, so the swap moves no other byte and every offset inside
    // the executable stays valid.
    const std::string good = "btnOtimizar: TButton", bad = "btnOtimizar: TBxtton";
    const std::size_t at = program.find(good);
    ASSERT_NE(std::string::npos, at) << "the layout is not stored as text in the program";
    // With a second copy in the file, the program might read the one left undamaged.
    ASSERT_EQ(std::string::npos, program.find(good, at + 1)) << "the layout is stored more than once";
    program.replace(at, good.size(), bad);
    const char* work = std::getenv("QZ_TEST_WORK");
    ASSERT_NE(nullptr, work);
    const std::string dir = std::string(work) + "/damaged-program";
    // The result is not checked: the directory may exist from an earlier run, and if it cannot be
    // made the write below fails the test.
    CreateDirectoryA(testenv::ToWinePath(dir).c_str(), nullptr);
    const std::string damaged = dir + "/" QZ_PROGRAM_FILE;
    ASSERT_TRUE(WriteWholeFile(damaged, program));

    const Resources res;
    const std::string expected = "Error reading layout, line " + std::to_string(LineOf(res.layout, good)) +
                                 ": class TBxtton not found.";
    // The same damaged file is started twice, and the second start must behave exactly like the
    // first.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        ui::Program damagedProgram(SW_SHOWNORMAL, damaged);
        ASSERT_TRUE(damagedProgram.Started());
        std::vector<HWND> boxes;
        // The condition stores the boxes it finds on every poll, so once it holds, boxes has at
        // least one entry and front() below is valid.
        ASSERT_TRUE(ui::PumpUntil([&] { return !(boxes = ui::FindMessageBoxes(damagedProgram.Pid())).empty(); }, 30000))
            << "no error box";
        ui::Pump(200);
        const ui::BoxInfo box = ui::ReadMessageBox(boxes.front());
        EXPECT_EQ("Quarvine Zelbrik!", box.caption);
        EXPECT_EQ(expected, box.text);
        EXPECT_TRUE(box.hasIcon) << "the stop icon";
        EXPECT_EQ(std::vector<std::string>{"OK"}, box.buttons);
        EXPECT_TRUE(ui::VisibleWindowsOfProcess(damagedProgram.Pid()).empty()) << "a window besides the box";
        // -1 here means the process was still running after the wait: the error box has to hold
        // the program until someone answers it. Only then is Enter sent, and the exit code
        // checked.
        EXPECT_EQ(-1, damagedProgram.WaitForExit(300)) << "ended before the box was closed";
        ui::PressKeyInBox(boxes.front(), VK_RETURN);
        EXPECT_EQ(1, damagedProgram.WaitForExit(20000));
    }
}

