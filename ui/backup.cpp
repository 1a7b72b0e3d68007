#include "ui/backup.h"
#include "engine/DefaultsRestore.h"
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

// A refused write raises out of here before any message. The copy of the original settings comes
// first; a key that could not be opened (no rights on HKLM) is skipped quietly by the procedure,
// so the box says so rather than claim success.
void TForm2::Button1Click(TObject*)
{
    ShowMessage(DefaultsRestoreText(RestoreDefaults()));
}
