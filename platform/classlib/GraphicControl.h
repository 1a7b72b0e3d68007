#pragma once
#include "platform/classlib/Control.h"
#include <windows.h>

// A control painted by its form, in creation order (later on top).
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    virtual void Paint(HDC dc) const = 0;
    // The palette its painting needs on a palette display, or null.
    virtual HPALETTE Palette() const { return nullptr; }
    // Where the control takes clicks and sets the cursor: its bounds, or the part of them that
    // shows it.
    virtual RECT HitRect() const { return BoundsRect(); }
};
