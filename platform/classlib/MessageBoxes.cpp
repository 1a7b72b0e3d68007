#include "platform/classlib/MessageBoxes.h"
#include "platform/classlib/Application.h"
#include "platform/classlib/ModalMessageBox.h"

void ShowMessage(const std::string& utf8)
{
    // Owned by the window it is shown over, so that it stays above it (see TForm::ShowModal).
    HWND owner = Application.ModalOwner();
    ModalMessageBox(owner ? owner : Application.Handle(), Application.Title(), utf8, MB_OK);
}
