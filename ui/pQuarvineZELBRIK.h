#pragma once
#include "engine/OptimizationRun.h"
#include "platform/classlib/Forms.h"

// The main window: banner with the minimize and close hotspots, the four options, the status line,
// the progress bar and the two buttons. Its layout is ui/pQuarvineZELBRIK.dfm.
class TwndQuarvine : public TForm {
public:
    TImage* fundo = nullptr;
    TImage* fechar = nullptr;
    TImage* minimizar = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TButton* btnOtimizar = nullptr;
    TLabel* txtStatus = nullptr;
    TButton* btnBackup = nullptr;
    TLabel* Label4 = nullptr;
    TTimer* Timer1 = nullptr;
    TShape* Shape1 = nullptr;
    TCheckBox* cBoot = nullptr;
    TCheckBox* cCache = nullptr;
    TCheckBox* cPrefetch = nullptr;
    TCheckBox* cDefrag = nullptr;
    TShape* Shape2 = nullptr;

    void minimizarClick(TObject* sender);
    void fecharClick(TObject* sender);
    void btnOtimizarClick(TObject* sender);
    void Timer1Timer(TObject* sender);
    void Label2Click(TObject* sender);
    void btnBackupClick(TObject* sender);

    explicit TwndQuarvine(TComponent* owner);

    // The registry work of a run's step is in hand (on the run's worker thread, or its end not yet
    // taken by the message loop). The tests wait on it.
    bool RunWorkInHand() const { return run_.WorkInHand(); }

protected:
    bool CloseQuery() override;

private:
    // The run lives in the controls above; this holds only what its honest and bounded end need.
    OptimizationRun run_;
    RunControls RunControlsOf();
};

extern TwndQuarvine* wndQuarvine;
