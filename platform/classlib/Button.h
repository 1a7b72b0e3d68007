#pragma once
#include "platform/classlib/WinControl.h"
#include <windows.h>

class TButton : public TWinControl {
public:
    using TWinControl::TWinControl;
    void Command(WORD code) override;

protected:
    const wchar_t* WindowClass() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override { return BS_PUSHBUTTON; }
};
