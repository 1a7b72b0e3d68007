#include "platform/classlib/MessageBoxes.h"
#include "platform/classlib/Application.h"
#include "platform/classlib/MessageBoxFit.h"
#include "platform/system/Handles.h"
#include "platform/system/Text.h"
#include <vector>

namespace {

// A modal message box with the application title as caption; the other windows take no input
// while it is open, and the window that was active gets the focus back.
void ApplicationMessageBox(const std::string& text, UINT flags)
{
    HWND previous = GetActiveWindow();
    // Owned by the window it is shown over, so that it stays above it (see TForm::ShowModal).
    HWND owner = Application.ModalOwner();
    std::vector<HWND> disabled = Application.DisableTaskWindows(nullptr);
    struct Restore {
        std::vector<HWND>& disabled;
        HWND previous;
        ~Restore()
        {
            TApplication::EnableTaskWindows(disabled);
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } restore{disabled, previous};
    MessageBoxFit fit;
    MessageBoxW(owner ? owner : Application.Handle(), Widen(text).c_str(), Widen(Application.Title()).c_str(),
                flags);
}

}

void TApplication::ShowException(const std::string& message)
{
    // One error box at a time: a failure that repeats while the box is open would pile boxes up.
    if (errorBoxOpen_) return;
    errorBoxOpen_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{errorBoxOpen_};
    ApplicationMessageBox(ErrorBoxText(message), MB_OK | MB_ICONSTOP);
}

void TApplication::Report(const char* message) noexcept
{
    try {
        ShowException(message);
    } catch (...) {
    }
}

void ShowMessage(const std::string& utf8) { ApplicationMessageBox(utf8, MB_OK); }
