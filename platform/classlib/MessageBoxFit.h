#pragma once
#include <windows.h>

// Works around Wine: Wine sizes a message box by a measure narrower than its drawn text and
// caption; on Windows the sizes already fit, so only the icon changes there.
// While it lives, every message box this thread opens gets the program's icon and is made as large
// as its text is drawn and wide enough for its caption, icon and three caption buttons, with room
// for a window manager's wider caption font. The buttons stay centred, the box on its work area.
class MessageBoxFit {
public:
    MessageBoxFit();
    ~MessageBoxFit();
    MessageBoxFit(const MessageBoxFit&) = delete;
    MessageBoxFit& operator=(const MessageBoxFit&) = delete;

    // Does the same to one box already made (its WM_INITDIALOG handled).
    static void Fit(HWND box);

private:
    HHOOK hook_ = nullptr;
};
