#include "platform/classlib/ProgressBar.h"
#include <commctrl.h>
#include <algorithm>

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { tabStop_ = false; }

const wchar_t* TProgressBar::WindowClass() const { return PROGRESS_CLASSW; }

void TProgressBar::HandleCreated()
{
    // The classic bar's sunken edge. When the bar was themed at its creation, Wine gives the edge
    // back once the theme is taken off, but does not make room for it.
    SetWindowLongW(hwnd_.get(), GWL_EXSTYLE, GetWindowLongW(hwnd_.get(), GWL_EXSTYLE) | WS_EX_STATICEDGE);
    SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd_.get(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageW(hwnd_.get(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

int TProgressBar::Position() const
{
    if (hwnd_) return static_cast<int>(SendMessageW(hwnd_.get(), PBM_GETPOS, 0, 0));
    return position_;
}

void TProgressBar::SetPosition(int v)
{
    position_ = std::clamp(v, min_, max_);
    if (hwnd_) SendMessageW(hwnd_.get(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetMax(int v)
{
    max_ = v;
    if (hwnd_) SendMessageW(hwnd_.get(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
}

bool TProgressBar::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Min") min_ = LayoutInt(p);
    else if (p.name == "Max") max_ = LayoutInt(p);
    else if (p.name == "Position") position_ = LayoutInt(p);
    else return TWinControl::SetProperty(p);
    return true;
}
