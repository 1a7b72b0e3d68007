#pragma once
#include "platform/system/Handles.h"
#include <windows.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Helpers for tests that work the real windows as a user would. All of them run on the test's
// (the user-interface) thread unless said otherwise.
namespace ui {

// Starts the class-library layer as the program does (JPEG class registered, application
// initialised and titled "Quarvine Zelbrik!"); once per test program, later calls do nothing.
void StartApplication();

// Handles the application's messages (through Application, so keys, releases and ticks behave
// as in the program) for `ms` milliseconds.
void Pump(int ms);
// Pumps until `done()` holds or `timeoutMs` pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// Real mouse input (SendInput) at client coordinates of `window`: the pointer moves there, the
// left button goes down and up. Disabled windows do not react, as for a user. Pumps 50 ms after.
void ClickAt(HWND window, int x, int y);
inline void ClickAt(HWND window, POINT client) { ClickAt(window, client.x, client.y); }
// Moves the pointer to client coordinates of `window` and pumps, so the window sets its cursor.
void MoveMouseTo(HWND window, int x, int y);
// The cursor shown with the pointer at client coordinates of `window`.
HCURSOR CursorAt(HWND window, int x, int y);
inline HCURSOR CursorAt(HWND window, POINT client) { return CursorAt(window, client.x, client.y); }
// Where a child window lies, in its parent's client coordinates.
inline RECT RectIn(HWND parent, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
// A real key press and release (SendInput) to the focused window; pumps 50 ms after.
void PressKey(WORD vk);

// What the screen shows of a window (frame included), as 0x00RRGGBB-free COLORREFs.
class Capture {
public:
    // An empty capture when window is null.
    explicit Capture(HWND window);
    // What the screen shows in a rectangle of screen coordinates (window coordinates are then
    // relative to its top left).
    explicit Capture(const RECT& screen);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // RGB() of the pixel at window coordinates; out of range gives CLR_INVALID.
    COLORREF Pixel(int x, int y) const;
    // Counts pixels in [x0,x1) x [y0,y1) for which pred(colour) holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(COLORREF)>& pred) const;
    // Writes a 24-bit BMP, handy when a test fails.
    bool SaveBmp(const std::string& unixOrWindowsPath) const;
    bool SamePixels(const Capture& other) const
    {
        return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
    }
    // The same but within `except` (window coordinates), where a focus cue may come and go.
    bool SamePixelsOutside(const Capture& other, const RECT& except) const;
    bool Uniform() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;  // 0x00RRGGBB, top-down
};

// A capture of a window that another process paints: taken once the window has nothing left to
// paint and two captures in a row agree and show more than one colour, so a loaded machine that
// paints late does not give a blank picture.
Capture SettledCapture(HWND window, int timeoutMs = 10000);

// True when every channel differs by at most `tolerance`.
bool Near(COLORREF a, COLORREF b, int tolerance);

// A message box (dialog class #32770) as read from its windows.
struct BoxInfo {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;
    bool hasIcon = false;
    std::vector<std::string> buttons;
};

// Visible message boxes of a process (0 = this one), topmost first.
std::vector<HWND> FindMessageBoxes(DWORD pid = 0);
BoxInfo ReadMessageBox(HWND box);
// Presses a key in a box: posts it to the box's focused control (works from any thread).
void PressKeyInBox(HWND box, WORD vk);

// Runs on its own thread while it lives: reads every message box the process opens, waits
// `delayMs`, and closes it with `key`. Use it around code that opens modal boxes.
class BoxCloser {
public:
    explicit BoxCloser(WORD key = VK_RETURN, int delayMs = 100);
    ~BoxCloser();
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;
    // The boxes seen so far, in the order they opened.
    std::vector<BoxInfo> Boxes() const;
    // The largest number of boxes that were open at the same time.
    int MaxOpenAtOnce() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    HANDLE thread_ = nullptr;
};

// Runs `step` once on this thread, from inside whatever message loop is running, as soon as
// `ready()` holds (looked at every 20 ms through a thread timer): how a test acts inside a modal
// showing that its own click started. Dropped without running when `timeoutMs` pass first.
// Returns an id for CancelWhenReady, which drops the step if it has not run (call it before what
// the step refers to goes).
UINT_PTR WhenReady(std::function<bool()> ready, std::function<void()> step, int timeoutMs = 5000);
void CancelWhenReady(UINT_PTR id);

// Top-level visible windows of a process (0 = this one), excluding message boxes.
std::vector<HWND> VisibleWindowsOfProcess(DWORD pid);

// The program under test started as its own process: build/ProjetoZelbrik.exe.so through Wine in
// the Winelib build, build-win/ProjetoZelbrik.exe in the Windows build.
class Program {
public:
    // Starts it with the given show command (SW_SHOWNORMAL for a plain start). `exeUnixPath`
    // names another build of it (a damaged copy, say); `arguments` follow the program's name on
    // its command line, for the program to act on. `tag` tells instances apart: it is put into
    // the program's name itself, the command line's first word, which the program never reads.
    explicit Program(int showCommand = SW_SHOWNORMAL, const std::string& exeUnixPath = "",
                     const std::string& arguments = "", const std::string& tag = "");
    ~Program();  // ends it if still running
    bool Started() const { return process_ != nullptr; }
    // CreateProcess's error when it did not start.
    DWORD StartError() const { return startError_; }
    DWORD Pid() const { return pid_; }
#ifdef __WINE__
    // The process's id on the Unix side, found by its command line (so start instances with
    // distinct tags); -1 when not found.
    int UnixPid() const;
#endif
    // Ends it the hardest way and waits until it is gone: SIGKILL of its Unix process in the
    // Winelib build, TerminateProcess in the Windows build.
    bool Kill();
    // Waits up to timeoutMs for its first visible window.
    HWND WaitForWindow(int timeoutMs);
    // Waits for the exit; returns the exit code, or -1 on timeout.
    int WaitForExit(int timeoutMs);

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    DWORD startError_ = 0;
    std::string commandLine_;
};

}
