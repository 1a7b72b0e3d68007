#pragma once
#include "platform/classlib/Colors.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/ControlHost.h"
#include "platform/classlib/Cursors.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/Layout.h"
#include <windows.h>
#include <string>

enum TAlign { alNone, alClient };

// Anything with a place on a form.
class TControl : public TComponent {
public:
    using TComponent::TComponent;

    TControlHost* Parent() const { return parent_; }
    void SetParent(TControlHost* f) { parent_ = f; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& utf8);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TColor Color() const { return color_; }
    TAlign Align() const { return align_; }
    int TabOrder() const { return tabOrder_; }

    void SetOnClick(TNotifyEvent e) { onClick_ = std::move(e); }
    // What a click on the control does: its OnClick.
    virtual void Click();

    virtual bool IsWindowed() const { return false; }
    // Scales place, size and font by num/den (system DPI over 96).
    virtual void ScaleBy(int num, int den);
    // Repaints the control's area of its form.
    void Invalidate() const;

    bool SetProperty(const LayoutProperty& p) override;
    bool SetEvent(const std::string& name, TNotifyEvent handler) override;

protected:
    TControlHost* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true;
    TCursor cursor_ = crDefault;
    std::string caption_;
    TFont font_;
    TColor color_ = clBtnFace;
    TAlign align_ = alNone;
    int tabOrder_ = -1;
    TNotifyEvent onClick_;
};
