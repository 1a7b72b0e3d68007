#include "ui/pQuarvineZELBRIK.h"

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
}

void TwndQuarvine::minimizarClick(TObject*) { Application.Minimize(); }

// Ends the program at once, without closing the window first: nothing is saved, nothing is asked.
void TwndQuarvine::fecharClick(TObject*) { Application.Terminate(); }

// The optimization run (engine/) fills these two.
void TwndQuarvine::btnOtimizarClick(TObject*) {}
void TwndQuarvine::Timer1Timer(TObject*) {}

// The dialogs' units wire these two.
void TwndQuarvine::Label2Click(TObject*) {}
void TwndQuarvine::btnBackupClick(TObject*) {}
