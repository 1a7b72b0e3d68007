// The form's palette on a palette display.
#include "platform/classlib/Form.h"

HPALETTE TForm::Palette() const
{
    for (TControl* c : controls_)
        if (auto* g = dynamic_cast<TGraphicControl*>(c))
            if (HPALETTE p = g->Palette()) return p;
    return nullptr;
}

bool TForm::RealizeOwnPalette()
{
    HPALETTE palette = Palette();
    if (!palette) return false;
    WindowDc dc(hwnd_.get());
    PaletteScope realized(dc.get(), palette);
    // Other colours now stand behind the palette's indices: draw again with them.
    if (realized.Changed()) InvalidateRect(hwnd_.get(), nullptr, FALSE);
    return true;
}
