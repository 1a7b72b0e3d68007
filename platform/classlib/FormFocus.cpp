// The focus among the form's controls, and the keys a form handles for them.
//
// Written here rather than left to IsDialogMessageW on a WS_EX_CONTROLPARENT form, which does
// not give the same keys: Enter on a focused push button sends IDOK to a window that is no
// dialog instead of pressing that button, and the arrow keys move the focus between the check
// boxes and buttons, which no layout here asks for.
#include "platform/classlib/Form.h"
#include <algorithm>

std::vector<TWinControl*> TForm::TabList() const
{
    std::vector<TWinControl*> list;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->TabStop()) list.push_back(w);
    std::stable_sort(list.begin(), list.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    return list;
}

void TForm::FocusFirst()
{
    if (activeControl_ && activeControl_->CanFocus()) {
        activeControl_->SetFocus();
        return;
    }
    // The first activation starts at the first control in tab order; later, when the control
    // that had the focus cannot take it back, the form keeps it and Tab goes on from the start.
    if (!focusStarted_) {
        focusStarted_ = true;
        for (TWinControl* w : TabList()) {
            if (w->CanFocus()) {
                activeControl_ = w;
                w->SetFocus();
                return;
            }
        }
    }
    activeControl_ = nullptr;
    ::SetFocus(hwnd_.get());
}

void TForm::DefocusControls(TWinControl* from)
{
    // The control had the focus, so whichever was remembered as active is out of date too.
    activeControl_ = nullptr;
    focusToReturn_ = from;
    if (hwnd_) ::SetFocus(hwnd_.get());
}

void TForm::ControlEnabled(TWinControl* control)
{
    if (control != focusToReturn_) return;
    focusToReturn_ = nullptr;
    if (!hwnd_ || !control->CanFocus()) return;
    // As the user left it: the key that pressed "Optimize..." presses it again once it can be.
    if (GetFocus() == hwnd_.get()) {
        activeControl_ = control;
        control->SetFocus();
    } else if (GetActiveWindow() != hwnd_.get() && !activeControl_) {
        // Another window has the input (a dialog, a box, another program): the control gets the
        // focus when this form is active again.
        activeControl_ = control;
    }
}

void TForm::SelectNext(bool forward)
{
    std::vector<TWinControl*> list = TabList();
    list.erase(std::remove_if(list.begin(), list.end(), [](TWinControl* w) { return !w->CanFocus(); }), list.end());
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), WinControlOf(GetFocus()));
    std::size_t n = list.size();
    std::size_t i;
    if (it == list.end()) i = forward ? 0 : n - 1;
    else i = (static_cast<std::size_t>(it - list.begin()) + (forward ? 1 : n - 1)) % n;
    activeControl_ = list[i];
    list[i]->SetFocus();
}

bool TForm::DialogKey(HWND, WPARAM vk)
{
    if (vk == VK_TAB) {
        if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
        SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    if (vk == VK_RETURN) {
        auto* b = dynamic_cast<TButton*>(WinControlOf(GetFocus()));
        if (b && IsWindowEnabled(b->Handle())) {
            SendMessageW(b->Handle(), BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}
