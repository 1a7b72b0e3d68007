#include "ui/backup.h"
#include "engine/DefaultsRestore.h"
#include <memory>
#include <oleacc.h>

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* owner) : TForm(owner)
{
    LoadLayout("TFORM2",
               {Field("Shape1", Shape1), Field("Label5", Label5), Field("Label1", Label1), Field("Label2", Label2),
                Field("Button1", Button1), Field("Shape2", Shape2)},
               {MakeHandler("Label5Click", &TForm2::Label5Click),
                MakeHandler("Button1Click", &TForm2::Button1Click)});
    // Named by its heading for screen readers; Escape and its "X" close it.
    SetWindowTitle(Label1->Caption());
    Label5->SetAccessibleName("Close");
    Label5->SetAccessibleRole(ROLE_SYSTEM_PUSHBUTTON);
}

// Closes the dialog on screen, which ends its modal showing; the main window then releases it.
void TForm2::Label5Click(TObject*)
{
    if (Form2) Form2->Close();
}

// The registry work (the copy of the originals, which walks the NameSpace subtrees, then the
// restore set) runs on the worker thread so that the windows keep answering; meanwhile the button
// is off and the dialog refuses to close. A refused write reaches the error box once the work is
// done; a key skipped for want of rights is told in the box, not passed over as success.
void TForm2::Button1Click(TObject*)
{
    if (worker_.Busy()) return;
    auto result = std::make_shared<DefaultsRestore>(DefaultsRestore::Restored);
    Button1->SetEnabled(false);
    Screen.SetCursor(crHourGlass);
    try {
        worker_.Start([result] { *result = RestoreDefaults(); },
                      [this, result](std::exception_ptr error) { RestoreDone(*result, error); });
    } catch (...) {
        Screen.SetCursor(crDefault);
        Button1->SetEnabled(true);
        throw;
    }
}

void TForm2::RestoreDone(DefaultsRestore result, std::exception_ptr error)
{
    Screen.SetCursor(crDefault);
    Button1->SetEnabled(true);
    if (error) std::rethrow_exception(error);
    ShowMessage(DefaultsRestoreText(result));
}
