#pragma once
#include <windows.h>

class TControl;
class TWinControl;

// What a control needs of the window it is placed on (the form): its window, the focus moves
// that disabling and enabling a control make, and the news of a changed text.
class TControlHost {
public:
    virtual HWND Handle() const = 0;
    // The control is being disabled while it has the focus.
    virtual void DefocusControls(TWinControl* from) = 0;
    // The control was enabled again.
    virtual void ControlEnabled(TWinControl* control) = 0;
    // A painted control's text changed (a status line, say): screen readers are told.
    virtual void ControlTextChanged(TControl* control) = 0;

protected:
    ~TControlHost() = default;
};
