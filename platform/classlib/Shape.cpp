#include "platform/classlib/Shape.h"
#include "platform/classlib/HighContrast.h"
#include "platform/system/Handles.h"
#include <algorithm>

namespace {

bool IsGrey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// A grey pen as the palette device `dc` can show it: when the nearest colour it shows is a tint
// (Wine's 8-bit screens give the static "money green" c0dcc0 for the layouts' light greys), the
// nearer of the two greys such a screen shows as asked whatever fills its colour map, mid grey and
// black (its other static greys came out blue or purple there; white would hide the edge on the
// white around it). Any other pen or device keeps its colour.
COLORREF ShownGrey(HDC dc, COLORREF colour)
{
    if (colour >> 24 || !IsGrey(colour) || !(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) return colour;
    const COLORREF nearest = GetNearestColor(dc, colour);
    if (nearest == CLR_INVALID || IsGrey(nearest)) return colour;
    return GetRValue(colour) >= 64 ? RGB(128, 128, 128) : RGB(0, 0, 0);
}

}  // namespace

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {}

void TShape::Paint(HDC dc) const
{
    static const int penStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
    UniquePen pen(CreatePen(penStyles[penStyle_], penWidth_, ShownGrey(dc, SchemeColor(penColor_, COLOR_WINDOWTEXT))));
    UniqueBrush brush(CreateSolidBrush(SchemeColor(brushColor_, COLOR_WINDOW)));
    if (!pen || !brush) return;
    SelectGuard sp(dc, pen.get());
    SelectGuard sb(dc, brush.get());
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, SchemeColor(clWhite, COLOR_WINDOW));
    // The pen is centred on the outline; keep all of it inside the control.
    int x = left_ + penWidth_ / 2;
    int y = top_ + penWidth_ / 2;
    int w = width_ - penWidth_ + 1;
    int h = height_ - penWidth_ + 1;
    if (penWidth_ == 0) {
        --w;
        --h;
    }
    Rectangle(dc, x, y, x + w, y + h);
}

bool TShape::SetProperty(const LayoutProperty& p)
{
    const std::string& n = p.name;
    if (n == "Pen.Color") penColor_ = LayoutColor(p);
    else if (n == "Pen.Width") penWidth_ = LayoutInt(p);
    else if (n == "Brush.Color") brushColor_ = LayoutColor(p);
    else if (n == "Brush.Style") {
        if (LayoutIdent(p) != "bsSolid") LayoutFail(p, "only bsSolid brushes");
    } else if (n == "Shape") {
        if (LayoutIdent(p) != "stRectangle") LayoutFail(p, "only stRectangle shapes");
    } else if (n == "Pen.Style") {
        static const char* names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"};
        std::string id = LayoutIdent(p);
        auto it = std::find(std::begin(names), std::end(names), id);
        if (it == std::end(names)) LayoutFail(p, "unknown pen style " + id);
        penStyle_ = static_cast<TPenStyle>(it - std::begin(names));
    } else {
        return TControl::SetProperty(p);
    }
    return true;
}
