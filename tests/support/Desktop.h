#pragma once
#include "platform/Handles.h"
#include <string>
#include <vector>

// The test display as a desktop. Wine keeps SendInput to itself, so the window manager never sees
// it; what a user does to the desktop (a click that raises a window, Alt+Tab, a taskbar's
// minimize) goes through the X server here, with xdotool and xprop.
namespace desktop {

// True when a window manager manages the test display.
bool Managed();

// A real click at client coordinates of `window`, seen by the window manager first; pumps the
// application's messages for `pumpMs` afterwards.
void Click(HWND window, int x, int y, int pumpMs = 400);
// Real key presses, as xdotool names them ("alt+Tab"); pumps for `pumpMs` afterwards.
void Keys(const std::string& keys, int pumpMs = 600);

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
    int pid_ = -1;
    bool shown_ = false;
};

}  // namespace desktop
