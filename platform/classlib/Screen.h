#pragma once
#include "platform/classlib/Cursors.h"

// The application-wide cursor, shown over every window of the program while it is not crDefault.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    int DesktopWidth() const;
    int DesktopHeight() const;
    int PixelsPerInch() const;

private:
    TCursor cursor_ = crDefault;
};

extern TScreen Screen;
