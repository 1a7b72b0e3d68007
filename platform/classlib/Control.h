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

    void SetParent(TControlHost* f) { parent_ = f; }

    // Place and size as scaled (the tests check Left and Top against the layout).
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
    // Reached by Tab: windowed controls unless their layout says not, painted ones when it says so.
    bool TabStop() const { return tabStop_; }

    // What a screen reader is told of the control: its name (the caption unless another is
    // given), its role (an MSAA ROLE_SYSTEM_ value; 0 takes the one its class gives), and whether
    // a change of its text is said as it happens (a live text, as a status line).
    std::string AccessibleName() const { return accessibleName_.empty() ? caption_ : accessibleName_; }
    void SetAccessibleName(const std::string& utf8) { accessibleName_ = utf8; }
    LONG AccessibleRole() const { return accessibleRole_; }
    void SetAccessibleRole(LONG role) { accessibleRole_ = role; }
    bool Live() const { return live_; }
    void SetLive(bool live) { live_ = live; }

    // Whether a click does anything tells a screen reader a link from a text.
    const TNotifyEvent& OnClick() const { return onClick_; }
    // A layout binds OnClick through SetEvent; the tests bind theirs here.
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
    bool tabStop_ = false;
    TNotifyEvent onClick_;
    std::string accessibleName_;
    LONG accessibleRole_ = 0;
    bool live_ = false;
};
