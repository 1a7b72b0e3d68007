#include "platform/classlib/Control.h"

void TControl::SetBounds(int left, int top, int width, int height)
{
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

void TControl::SetVisible(bool v)
{
    visible_ = v;
    Invalidate();
}

void TControl::SetEnabled(bool v)
{
    enabled_ = v;
    Invalidate();
}

void TControl::SetCaption(const std::string& utf8)
{
    caption_ = utf8;
    Invalidate();
}

void TControl::Click()
{
    if (onClick_) onClick_(this);
}

void TControl::ScaleBy(int num, int den)
{
    left_ = MulDiv(left_, num, den);
    top_ = MulDiv(top_, num, den);
    width_ = MulDiv(width_, num, den);
    height_ = MulDiv(height_, num, den);
    font_.SetHeight(MulDiv(font_.Height(), num, den));
}

void TControl::Invalidate() const
{
    if (parent_ && parent_->Handle()) {
        RECT r = BoundsRect();
        InvalidateRect(parent_->Handle(), &r, FALSE);
    }
}

bool TControl::SetProperty(const LayoutProperty& p)
{
    const std::string& n = p.name;
    if (n == "Left") left_ = LayoutInt(p);
    else if (n == "Top") top_ = LayoutInt(p);
    else if (n == "Width") width_ = LayoutInt(p);
    else if (n == "Height") height_ = LayoutInt(p);
    else if (n == "Visible") visible_ = LayoutBool(p);
    else if (n == "Enabled") enabled_ = LayoutBool(p);
    else if (n == "Cursor") cursor_ = LayoutCursor(p);
    else if (n == "Caption") caption_ = LayoutString(p);
    else if (n == "Color") color_ = LayoutColor(p);
    else if (n == "TabOrder") tabOrder_ = LayoutInt(p);
    else if (n == "TabStop") tabStop_ = LayoutBool(p);
    else if (n == "ShowHint" || n == "ParentFont") LayoutBool(p);  // no hints; fonts are always given
    else if (n == "Align") {
        std::string a = LayoutIdent(p);
        if (a == "alClient") align_ = alClient;
        else if (a == "alNone") align_ = alNone;
        else LayoutFail(p, "unknown alignment " + a);
    } else if (n.rfind("Font.", 0) == 0) return font_.SetProperty(n.substr(5), p);
    else return TComponent::SetProperty(p);
    return true;
}

bool TControl::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name != "OnClick") return false;
    onClick_ = std::move(handler);
    return true;
}
