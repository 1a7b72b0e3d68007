#include "platform/classlib/ModalMessageBox.h"
#include "platform/classlib/MessageBoxFit.h"
#include "platform/system/TaskWindows.h"
#include "platform/system/Text.h"
#include <vector>

int ModalMessageBox(HWND owner, const std::string& caption, const std::string& text, UINT flags)
{
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableTaskWindows(nullptr);
    struct Restore {
        std::vector<HWND>& disabled;
        HWND previous;
        ~Restore()
        {
            EnableTaskWindows(disabled);
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } restore{disabled, previous};
    MessageBoxFit fit;
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
}
