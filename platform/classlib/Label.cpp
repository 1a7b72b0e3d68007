#include "platform/classlib/Label.h"
#include "platform/system/Handles.h"
#include "platform/system/TextExtent.h"
#include "platform/system/Text.h"
#include <algorithm>

namespace {
constexpr UINT kLabelTextFlags = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE;
}

void TLabel::Paint(HDC dc) const
{
    SelectGuard sf(dc, font_.Handle());
    SetTextColor(dc, ColorToRGB(font_.Color()));
    RECT r = BoundsRect();
    if (transparent_) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        UniqueBrush b(CreateSolidBrush(ColorToRGB(color_)));
        if (b) FillRect(dc, &r, b.get());
        SetBkMode(dc, TRANSPARENT);
    }
    WideText text = Widen(caption_);
    // Within the bounds, which hold all of the text's pixels (see AdjustBounds).
    DrawTextOn(dc, text, r, kLabelTextFlags);
}

bool TLabel::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Transparent") transparent_ = LayoutBool(p);
    else if (p.name == "AutoSize") autoSize_ = LayoutBool(p);
    else return TControl::SetProperty(p);
    return true;
}

void TLabel::Loaded() { AdjustBounds(); }

void TLabel::SetCaption(const std::string& utf8)
{
    Invalidate();
    caption_ = utf8;
    AdjustBounds();
    Invalidate();
}

// The bounds are the text's measure widened to every pixel it sets; the label reacts to the mouse
// (click, cursor) in the part of them where the text shows.
void TLabel::AdjustBounds()
{
    if (!autoSize_) return;
    const WideText text = Widen(caption_);
    // One drawing gives both: the measure and where the text ends (see DrawnLineSize), which may
    // fall short of the measure; the label reacts only there.
    SIZE drawn;
    const SIZE line = DrawnLineSize(font_.Handle(), text, kLabelTextFlags, &drawn);
    width_ = drawn.cx;
    height_ = drawn.cy;
    hitWidth_ = std::min<int>(width_, line.cx);
}

RECT TLabel::HitRect() const
{
    if (!autoSize_) return BoundsRect();
    return RECT{left_, top_, left_ + hitWidth_, top_ + height_};
}
