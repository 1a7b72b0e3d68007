#pragma once
#include "platform/system/Handles.h"
#include <memory>
#include <string>
#include <vector>

// The test display as a desktop. Wine keeps SendInput to itself, so the window manager never sees
// it; what a user does to the desktop (a click that raises a window, Alt+Tab, a taskbar's
// minimize) goes through the X server here, with xdotool and xprop.
namespace unixside {
class Background;
}

namespace desktop {

// True when a window manager manages the test display.
bool Managed();

// A real click at client coordinates of `window`, seen by the window manager first; pumps the
// application's messages for `pumpMs` afterwards.
void Click(HWND window, int x, int y, int pumpMs = 400);
// Alt+Tab, each key held a moment as a hand does; pumps for `pumpMs` afterwards.
void AltTab(int pumpMs = 600);

// A top-level X window of a client, as the window manager lists it.
struct ClientWindow {
    unsigned long id = 0;
    std::string name;
    bool skipTaskbar = false;
    bool hidden = false;  // minimized
};
// The window manager's clients that belong to this process, bottom of the stacking order first.
std::vector<ClientWindow> OwnClients();
// The ones with an entry of their own in a taskbar.
std::vector<ClientWindow> TaskbarEntries();
// Minimizes an X window as a taskbar does, or activates it (a click on its taskbar entry).
void Minimize(unsigned long xWindow, int pumpMs = 800);
void Activate(unsigned long xWindow, int pumpMs = 800);

// A real click at screen coordinates; pumps the application's messages for `pumpMs` afterwards.
void ClickOnScreen(int x, int y, int pumpMs = 400);
// The X window a Wine window is drawn in, or 0.
unsigned long XWindowOf(HWND window);
// True when an X window is on the screen (mapped, and every window above it in the tree too).
bool Viewable(unsigned long xWindow);
// The window the window manager names active (_NET_ACTIVE_WINDOW), or 0.
unsigned long ActiveWindow();
// Where the taskbar shows an X window's entry (the _NET_WM_ICON_GEOMETRY it sets), in screen
// coordinates; empty when it shows none.
RECT TaskbarButton(unsigned long xWindow);
// The images of an X window's _NET_WM_ICON: width, height and ARGB pixels of each.
struct IconImage {
    unsigned long width = 0, height = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const IconImage& o) const = default;
};
std::vector<IconImage> WindowIcons(unsigned long xWindow);

// Another program's window on the desktop (xmessage), covering the middle of the screen while it
// lives; it takes the focus when it appears.
class OtherProgram {
public:
    OtherProgram();
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool Shown() const { return shown_; }

private:
    std::unique_ptr<unixside::Background> program_;
    bool shown_ = false;
};

}  // namespace desktop
