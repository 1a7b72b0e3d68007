#pragma once
#include <windows.h>

class TWinControl;

// What a control needs of the window it is placed on (the form): its window, and the focus
// moves that disabling and enabling a control make.
class TControlHost {
public:
    virtual HWND Handle() const = 0;
    // The control is being disabled while it has the focus.
    virtual void DefocusControls(TWinControl* from) = 0;
    // The control was enabled again.
    virtual void ControlEnabled(TWinControl* control) = 0;

protected:
    ~TControlHost() = default;
};
