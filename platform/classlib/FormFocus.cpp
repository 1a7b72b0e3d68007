// The focus among the form's controls, and the keys a form handles for them.
//
// Written here rather than left to IsDialogMessageW on a WS_EX_CONTROLPARENT form, which does
// not give the same keys: Enter on a focused push button sends IDOK to a window that is no
// dialog instead of pressing that button, the arrow keys move the focus between the check
// boxes and buttons, which no layout here asks for, and Tab reaches child windows only, not the
// painted links a keyboard user must reach too ("About...", the About dialog's address).
#include "platform/classlib/Form.h"
#include "platform/classlib/EventGuard.h"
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

std::vector<TControl*> TForm::KeyTargets() const
{
    std::vector<TControl*> list;
    for (TControl* c : controls_) {
        if (!c->TabStop()) continue;
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w ? w->CanFocus() : c->Visible() && c->Enabled()) list.push_back(c);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    return list;
}

void TForm::SelectNext(bool forward)
{
    std::vector<TControl*> list = KeyTargets();
    if (list.empty()) return;
    const HWND focus = GetFocus();
    TControl* current = keyFocus_ && focus == hwnd_.get() ? keyFocus_ : WinControlOf(focus);
    auto it = std::find(list.begin(), list.end(), current);
    std::size_t n = list.size();
    std::size_t i;
    if (it == list.end()) i = forward ? 0 : n - 1;
    else i = (static_cast<std::size_t>(it - list.begin()) + (forward ? 1 : n - 1)) % n;
    FocusControl(list[i]);
}

void TForm::FocusControl(TControl* control)
{
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (!w->CanFocus()) return;
        SetKeyFocus(nullptr);
        activeControl_ = w;
        w->SetFocus();
        return;
    }
    if (!control || !control->Visible() || !control->Enabled() || !hwnd_) return;
    // The form's window takes the keyboard and draws the control's focus cue.
    activeControl_ = nullptr;
    if (GetFocus() != hwnd_.get()) ::SetFocus(hwnd_.get());
    SetKeyFocus(control);
}

void TForm::SetKeyFocus(TControl* control)
{
    if (control == keyFocus_) return;
    InvalidateFocusCue();
    keyFocus_ = control;
    InvalidateFocusCue();
    if (control && hwnd_)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_.get(), OBJID_CLIENT, AccessibleChildId(*this, control));
}

RECT TForm::FocusCueRect(const TControl& control) const
{
    auto* g = dynamic_cast<const TGraphicControl*>(&control);
    RECT r = g ? g->HitRect() : control.BoundsRect();
    // Around the text's pixels, not over them.
    InflateRect(&r, 1, 1);
    return r;
}

void TForm::InvalidateFocusCue() const
{
    if (!keyFocus_ || !hwnd_) return;
    RECT r = FocusCueRect(*keyFocus_);
    InvalidateRect(hwnd_.get(), &r, FALSE);
}

bool TForm::DialogKey(HWND, WPARAM vk)
{
    // Escape closes a dialog as its "X" does.
    if (vk == VK_ESCAPE && modal_) {
        Close();
        return true;
    }
    const bool modifiers = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0;
    for (const auto& [key, control] : shortcuts_) {
        if (key != vk || modifiers) continue;
        if (control->Enabled() && control->Visible()) GuardEvent([c = control] { c->Click(); });
        return true;
    }
    if ((vk == VK_RETURN || vk == VK_SPACE) && keyFocus_ && GetFocus() == hwnd_.get()) {
        TControl* c = keyFocus_;
        if (c->Enabled()) GuardEvent([c] { c->Click(); });
        return true;
    }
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

UINT TForm::ShortcutOf(const TControl* control) const
{
    for (const auto& [key, c] : shortcuts_)
        if (c == control) return key;
    return 0;
}
