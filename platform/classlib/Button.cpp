#include "platform/classlib/Button.h"
#include "platform/classlib/EventGuard.h"

void TButton::Command(WORD code)
{
    // Wine's BM_CLICK notifies even for a disabled button; a disabled button is never pressed.
    if (code == BN_CLICKED && IsWindowEnabled(hwnd_.get())) GuardEvent([this] { Click(); });
}
