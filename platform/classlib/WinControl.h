#pragma once
#include "platform/classlib/Control.h"
#include "platform/system/Handles.h"
#include <windows.h>
#include <string>

// A control that is a child window of a standard class.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) { tabStop_ = true; }
    HWND Handle() const { return hwnd_.get(); }
    bool IsWindowed() const override { return true; }
    bool CanFocus() const;
    // The child window's ID, which tools and screen readers find it by; the form gives it before
    // the window is created.
    void SetControlId(int id) { controlId_ = id; }
    void SetFocus();
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetCaption(const std::string& utf8) override;
    void Loaded() override;
    // A WM_COMMAND notification from the child window.
    virtual void Command(WORD /*code*/) {}
    // The brush for WM_CTLCOLORxxx, or null for the system's.
    virtual HBRUSH ControlColor(HDC /*dc*/) { return nullptr; }

protected:
    virtual const wchar_t* WindowClass() const = 0;
    virtual DWORD WindowStyle() const = 0;
    virtual void HandleCreated() {}
    UniqueWindow hwnd_;
    int controlId_ = 0;
};
