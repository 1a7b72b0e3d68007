#include "platform/classlib/Label.h"
#include "platform/classlib/HighContrast.h"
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
    RECT r = BoundsRect();
    if (SchemeColoursOn()) {
        // On the scheme's window colour even where the layout has it over a picture, so that
        // the text is legible wherever it lies; a link in the scheme's link colour.
        const int text = !enabled_ ? COLOR_GRAYTEXT : onClick_ ? COLOR_HOTLIGHT : COLOR_WINDOWTEXT;
        SetTextColor(dc, GetSysColor(text));
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    } else {
        SetTextColor(dc, ColorToRGB(font_.Color()));
        if (!transparent_) {
            UniqueBrush b(CreateSolidBrush(ColorToRGB(color_)));
            if (b) FillRect(dc, &r, b.get());
        }
    }
    SetBkMode(dc, TRANSPARENT);
    WideText text = Widen(caption_);
    // Within the bounds, which hold all of the text's pixels (see AdjustBounds).
    DrawTextOn(dc, text, r, kLabelTextFlags, layoutWidth_);
}

bool TLabel::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Transparent") transparent_ = LayoutBool(p);
    else if (p.name == "AutoSize") autoSize_ = LayoutBool(p);
    else return TControl::SetProperty(p);
    return true;
}

void TLabel::Loaded()
{
    if (autoSize_) layoutWidth_ = width_;
    AdjustBounds();
}

void TLabel::SetCaption(const std::string& utf8)
{
    const bool changed = utf8 != caption_;
    Invalidate();
    if (changed) layoutWidth_ = 0;
    caption_ = utf8;
    AdjustBounds();
    Invalidate();
    if (changed && parent_) parent_->ControlTextChanged(this);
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
    const SIZE line = DrawnLineSize(font_.Handle(), text, kLabelTextFlags, &drawn, layoutWidth_);
    width_ = drawn.cx;
    height_ = drawn.cy;
    hitWidth_ = std::min<int>(width_, line.cx);
}

RECT TLabel::HitRect() const
{
    if (!autoSize_) return BoundsRect();
    return RECT{left_, top_, left_ + hitWidth_, top_ + height_};
}
