#pragma once
#include <windows.h>

// Works around Wine: Wine's boxes are sized by a measure narrower than their drawn text and caption;
// on Windows the sizes already fit, so only the icon changes there.
// While it lives, every message box this thread opens is dressed before it shows: it carries the
// program's icon, and it is made as large as its text is drawn (which, with some fonts, reaches
// past the measure the system sized the box by) and wide enough for its caption, its icon and
// three caption buttons, with room to spare for a window manager's own caption font. The buttons
// stay centred and the box centred on its monitor's work area.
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
