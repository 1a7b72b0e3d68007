// Every kind of message box shows its whole text and caption at the system's DPI: this program
// runs at 96 dpi and again in prefixes at 120 and 144 dpi, with the program's own Tahoma.
#include "support/gtest.h"
#include "platform/system/TextExtent.h"
#include "support/Pictures.h"
#include "support/UiDriver.h"
#include "ui/backup.h"
#include <climits>
#include <string>
#include <vector>

namespace {

// The whole text of a window, however long.
WideText TextOf(HWND h)
{
    // The length from GetWindowTextLengthW leaves out the terminating null, so one more element is
    // reserved for it. An empty window still gets a buffer of one element and yields an empty
    // text.
    std::vector<wchar_t> buf(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1);
    const int n = GetWindowTextW(h, buf.data(), static_cast<int>(buf.size()));
    // wchar_t is 16 bits wide on Windows, so the buffer can be read as UTF-16 units. The count n,
    // which excludes the null, sets the length.
    return WideText(std::u16string(reinterpret_cast<const char16_t*>(buf.data()), static_cast<std::size_t>(n)));
}

// The box of dark pixels of a text drawn black on white, unclipped, from (0,0) in `width`.
RECT InkDrawn(HFONT font, const WideText& text, UINT flags, int width)
{
    // The extra 200 pixels to the right catch ink that runs past `width`, such as a word too long
    // to wrap, so that an overflow is measured instead of lost.
    testpics::Canvas canvas(width + 200, 200);
    SelectGuard f(canvas.DC(), font);
    SetBkMode(canvas.DC(), TRANSPARENT);
    RECT at{0, 0, width, canvas.Height()};
    DrawTextW(canvas.DC(), text.c_str(), static_cast<int>(text.size()), &at, flags | DT_NOCLIP);
    // Inverted extremes make the first dark pixel set all four sides.
    RECT ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const testpics::Rgb v = canvas.At(x, y);
            // Dark means a channel sum under 384: grey 127 gives 381 and counts, grey 128 gives
            // 384 and does not.
            if (v.r + v.g + v.b < 3 * 128) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                // Right and bottom are exclusive, as in any RECT: a single dark pixel at (5,7)
                // gives 5,7 to 6,8, one pixel wide and high.
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
        }
    return ink;
}

// The dark pixels the screen shows inside `r` (box window coordinates), relative to r's corner.
RECT InkShown(const ui::Capture& cap, HWND box, const RECT& r)
{
    RECT frame;
    GetWindowRect(box, &frame);
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    // The capture starts at the window's outer corner, while `r` is in client coordinates. With
    // the frame at x 100 and the client area at 103, dx is 3 and client x 10 is read at capture x
    // 13.
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    RECT ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = cap.Pixel(dx + x, dy + y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) {
                ink.left = std::min<LONG>(ink.left, x - r.left);
                ink.top = std::min<LONG>(ink.top, y - r.top);
                ink.right = std::max<LONG>(ink.right, x - r.left + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y - r.top + 1);
            }
        }
    return ink;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Inside the box's own loop: its text shows whole in its text control, which lies in the client
// area, and the box is wide enough for its caption with its icon and three caption buttons.
void ExpectFits(HWND box, const std::string& caption, const std::string& text)
{
    // The checks below read pixels off the screen, so the box gets time to paint first.
    ui::Pump(300);
    EXPECT_EQ(caption, ui::ReadMessageBox(box).caption);
    HWND label = nullptr;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16];
        GetClassNameW(c, cls, 16);
        // The box's icon is a Static control too, so the style has to tell it from the text.
        if (lstrcmpiW(cls, L"Static") == 0 && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
            IsWindowVisible(c))
            label = c;
    }
    // A failed ASSERT leaves only this function. The caller still presses Enter, so the box does
    // not stay open.
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(text, Narrow(TextOf(label).c_str(), static_cast<int>(TextOf(label).size())));
    RECT client;
    GetClientRect(box, &client);
    const RECT at = ui::RectIn(box, label);
    RECT inside;
    // The intersection equals the control's rectangle only when no side of it sticks out of the
    // client area.
    EXPECT_TRUE(IntersectRect(&inside, &at, &client) && EqualRect(&inside, &at)) << "text control " << Text(at);

    // These flags repeat how a left-aligned static control lays out its text. Without DT_NOPREFIX
    // an ampersand becomes an underline, so that flag has to follow the control's style.
    UINT flags = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK;
    if (GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX) flags |= DT_NOPREFIX;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    // The reference is drawn at the control's own width so that its lines break at the same words.
    // The font still belongs to the control and is not freed here.
    const RECT whole = InkDrawn(font, TextOf(label), flags, at.right - at.left);
    const RECT shown = InkShown(ui::Capture(box), box, at);
    SCOPED_TRACE("drawn whole " + Text(whole) + ", shown " + Text(shown) + " in a control of " +
                 std::to_string(at.right - at.left) + " x " + std::to_string(at.bottom - at.top));
    EXPECT_LE(whole.right, at.right - at.left) << "the text is wider than its control";
    EXPECT_LE(whole.bottom, at.bottom - at.top) << "the text is taller than its control";
    // Sizes are compared, not positions, so a small offset inside the control does no harm. Ink
    // 180 wide when drawn whole but 172 on screen means that 8 pixels were clipped.
    EXPECT_EQ(whole.right - whole.left, shown.right - shown.left) << "the text is cut";
    EXPECT_EQ(whole.bottom - whole.top, shown.bottom - shown.top) << "the text is cut";

    NONCLIENTMETRICSW ncm{};
    // The call needs the structure's size filled in beforehand.
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    UniqueFont captionFont(CreateFontIndirectW(&ncm.lfCaptionFont));
    const SIZE title = DrawnTextSize(captionFont.get(), Widen(caption), DT_SINGLELINE | DT_NOPREFIX);
    RECT frame;
    GetWindowRect(box, &frame);
    // For example, a title of 120, an icon of 16, buttons of 18 and borders of 3 need 120 + 16 +
    // 54 + 6 = 196 pixels.
    EXPECT_GE(frame.right - frame.left, title.cx + GetSystemMetrics(SM_CXSMICON) + 3 * GetSystemMetrics(SM_CXSIZE) +
                                            2 * GetSystemMetrics(SM_CXFIXEDFRAME))
        << "no room for the caption " << title.cx << " wide";
}

struct BoxCase {
    const char* what;
    bool error;  // the error box, else the plain message box
    // `message` is what the call is given and `shown` what the box must display; they differ where
    // the error box adds a full stop.
    std::string message, shown;
};

class Boxes : public ::testing::TestWithParam<BoxCase> {
protected:
    static void SetUpTestSuite() { ui::StartApplication(); }
};

TEST_P(Boxes, ShowTheirWholeTextAndCaption)
{
    RecordProperty("dpi", Screen.PixelsPerInch());
    const BoxCase& c = GetParam();
    bool checked = false;
    // This has to be set up before the box opens, because the calls below return only once it is
    // closed. The locals captured by reference therefore outlive the callback's run.
    ui::WhenReady([] { return !ui::FindMessageBoxes().empty(); },
                  [&] {
                      HWND box = ui::FindMessageBoxes().front();
                      ExpectFits(box, "Quarvine Zelbrik!", c.shown);
                      checked = true;
                      ui::PressKeyInBox(box, VK_RETURN);
                  },
                  15000);
    if (c.error) Application.ShowException(c.message);
    else ShowMessage(c.message);
    // Without this check, a callback that never ran would let the test pass with nothing measured.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ui::FindMessageBoxes().empty());
}

// The error cases cover both endings: a message ending in a letter gains a full stop, one ending
// in a quote mark stays as it is. `what` becomes part of the test's name, so it must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    EachKind, Boxes,
    ::testing::Values(BoxCase{"Restored", false, kRestoredText, kRestoredText},
                      BoxCase{"NotFullyRestored", false, kNotFullyRestoredText, kNotFullyRestoredText},
                      BoxCase{"RefusedWrite", true, "Failed to set data for 'Enable'", "Failed to set data for 'Enable'"},
                      BoxCase{"NoTimer", true, "Not enough timers available", "Not enough timers available."},
                      BoxCase{"DamagedLayout", true, "Error reading layout, line 123: class TBxtton not found",
                              "Error reading layout, line 123: class TBxtton not found."}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.what); });

}  // namespace
