#include "platform/classlib/CheckBox.h"
#include "platform/classlib/HighContrast.h"
#include "platform/classlib/EventGuard.h"

bool TCheckBox::Checked() const
{
    if (hwnd_) return SendMessageW(hwnd_.get(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TCheckBox::SetChecked(bool v)
{
    checked_ = v;
    if (hwnd_) SendMessageW(hwnd_.get(), BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Checked") checked_ = LayoutBool(p);
    else return TWinControl::SetProperty(p);
    return true;
}

void TCheckBox::HandleCreated()
{
    SendMessageW(hwnd_.get(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Command(WORD code)
{
    if (code == BN_CLICKED) GuardEvent([this] { Click(); });
}

HBRUSH TCheckBox::ControlColor(HDC dc)
{
    if (SchemeColoursOn()) {
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_.get()) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    if (!brush_) brush_.reset(CreateSolidBrush(ColorToRGB(color_)));
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(color_));
    return brush_.get();
}
