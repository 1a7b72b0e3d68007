#include "platform/classlib/WinControl.h"
#include "platform/classlib/Exception.h"
#include "platform/system/Text.h"
// Wine's uxtheme.h declares its functions without C linkage for C++.
extern "C" {
#include <uxtheme.h>
}

bool TWinControl::CanFocus() const
{
    return hwnd_ && tabStop_ && IsWindowVisible(hwnd_.get()) && IsWindowEnabled(hwnd_.get());
}

void TWinControl::SetFocus()
{
    if (hwnd_) ::SetFocus(hwnd_.get());
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (hwnd_) MoveWindow(hwnd_.get(), left, top, width, height, TRUE);
}

void TWinControl::SetVisible(bool v)
{
    visible_ = v;
    if (hwnd_) ShowWindow(hwnd_.get(), v ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool v)
{
    enabled_ = v;
    if (!hwnd_) return;
    // Disabled with the focus, the control would leave it to no window and the keys would go
    // nowhere until the next click: the form takes the focus instead.
    if (!v && parent_ && GetFocus() == hwnd_.get()) parent_->DefocusControls(this);
    EnableWindow(hwnd_.get(), v);
    if (v && parent_) parent_->ControlEnabled(this);
}

void TWinControl::SetCaption(const std::string& utf8)
{
    caption_ = utf8;
    if (hwnd_) SetWindowTextW(hwnd_.get(), Widen(utf8).c_str());
}

void TWinControl::Loaded()
{
    if (!parent_) throw EReadError("Control '" + Name() + "' has no parent window");
    DWORD style = WS_CHILD | WindowStyle() | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED) |
                  (tabStop_ ? WS_TABSTOP : 0);
    hwnd_.reset(CreateWindowExW(0, WindowClass(), Widen(caption_).c_str(), style, left_, top_, width_,
                                height_, parent_->Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId_)),
                                GetModuleHandleW(nullptr), nullptr));
    if (!hwnd_) throw EOutOfResources("Error creating window for '" + Name() + "'");
    // The classic look, with no visual styles: a name that matches no theme section. (Empty
    // names are refused by Wine, which then keeps its default theme on the control.)
    SetWindowTheme(hwnd_.get(), L" ", L" ");
    SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    HandleCreated();
}
