#pragma once
#include "platform/classlib/WinControl.h"
#include "platform/system/Handles.h"
#include <windows.h>

// A two-state check box; its Color paints its background.
class TCheckBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    bool Checked() const;
    // The user ticks the box; the tests set it here.
    void SetChecked(bool v);
    bool SetProperty(const LayoutProperty& p) override;
    void Command(WORD code) override;
    HBRUSH ControlColor(HDC dc) override;

protected:
    const wchar_t* WindowClass() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override { return BS_AUTOCHECKBOX; }
    void HandleCreated() override;

private:
    bool checked_ = false;
    UniqueBrush brush_;
};
