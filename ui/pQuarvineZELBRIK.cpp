#include "ui/pQuarvineZELBRIK.h"
#include "ui/ModalDialog.h"
#include "ui/backup.h"
#include "ui/sobre.h"

TwndQuarvine* wndQuarvine = nullptr;

TwndQuarvine::TwndQuarvine(TComponent* owner) : TForm(owner)
{
    LoadLayout("TWNDQUARVINE",
               {Field("fundo", fundo), Field("fechar", fechar), Field("minimizar", minimizar),
                Field("Label1", Label1), Field("Label2", Label2), Field("ProgressBar1", ProgressBar1),
                Field("btnOtimizar", btnOtimizar), Field("txtStatus", txtStatus), Field("btnBackup", btnBackup),
                Field("Label4", Label4), Field("Timer1", Timer1), Field("Shape1", Shape1), Field("cBoot", cBoot),
                Field("cCache", cCache), Field("cPrefetch", cPrefetch), Field("cDefrag", cDefrag),
                Field("Shape2", Shape2)},
               {MakeHandler("minimizarClick", &TwndQuarvine::minimizarClick),
                MakeHandler("fecharClick", &TwndQuarvine::fecharClick),
                MakeHandler("btnOtimizarClick", &TwndQuarvine::btnOtimizarClick),
                MakeHandler("Timer1Timer", &TwndQuarvine::Timer1Timer),
                MakeHandler("Label2Click", &TwndQuarvine::Label2Click),
                MakeHandler("btnBackupClick", &TwndQuarvine::btnBackupClick)});
    // What a screen reader says of the painted parts, and the keys for what only a click did.
    fundo->SetAccessibleName(Caption());
    minimizar->SetAccessibleName("Minimize");
    fechar->SetAccessibleName("Close");
    Shape1->SetAccessibleName(Label4->Caption());
    txtStatus->SetLive(true);
    ProgressBar1->SetAccessibleName("Progress");
    ProgressBar1->SetCaption("Progress");  // never drawn; the system's object for the bar reads it
    SetShortcut(VK_F1, Label2);
}

void TwndQuarvine::minimizarClick(TObject*) { Application.Minimize(); }

// Ends the program without closing the window first: nothing is saved, nothing is asked. Registry
// work of a run in hand is let finish first (the window answers meanwhile), so that the exit
// leaves no subtree half-deleted.
void TwndQuarvine::fecharClick(TObject*) { run_.CloseWhenDone([] { Application.Terminate(); }); }

// Any other close of the window (Alt+F4, the taskbar's Close, WM_CLOSE from outside) likewise.
bool TwndQuarvine::CloseQuery()
{
    // A Restore's work in hand keeps the program open: its box still has to say how it ended.
    if (Form2 && Form2->RestoreInHand()) return false;
    if (!run_.WorkInHand()) return true;
    run_.CloseWhenDone([] { Application.Terminate(); });
    return false;
}

RunControls TwndQuarvine::RunControlsOf()
{
    return {*txtStatus, *ProgressBar1, *btnOtimizar, *btnBackup, *Timer1, Screen,
            {{"cDefrag", cDefrag}, {"cPrefetch", cPrefetch}, {"cBoot", cBoot}, {"cCache", cCache}}};
}

void TwndQuarvine::btnOtimizarClick(TObject*) { run_.Start(RunControlsOf()); }
void TwndQuarvine::Timer1Timer(TObject*) { run_.Tick(RunControlsOf()); }

// The About and Restore dialogs, shown modally: this window takes no input until they close, while
// the timer of a run keeps ticking in the dialog's loop.
void TwndQuarvine::Label2Click(TObject*) { ShowDialog(Form1); }
void TwndQuarvine::btnBackupClick(TObject*) { ShowDialog(Form2); }
