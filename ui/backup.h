#pragma once
#include "engine/StatusTexts.h"
#include "engine/DefaultsRestore.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/WorkerThread.h"
#include <exception>

// The Restore dialog: "Restore..." writes the fixed restore set back, the blue "X" closes it.
// Its layout is ui/backup.dfm.
class TForm2 : public TForm {
public:
    TShape* Shape1 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TButton* Button1 = nullptr;
    TShape* Shape2 = nullptr;

    void Label5Click(TObject* sender);
    void Button1Click(TObject* sender);

    explicit TForm2(TComponent* owner);

    // The registry work of "Restore..." is in hand (on the worker thread, or its end not yet taken).
    bool RestoreInHand() const { return worker_.Busy(); }

protected:
    // Refused while the work is in hand: it ends first, then the dialog may close.
    bool CloseQuery() override { return !worker_.Busy(); }

private:
    void RestoreDone(DefaultsRestore result, std::exception_ptr error);

    TWorkerThread worker_;  // destroyed first: its end waits for the work in hand
};

// The dialog while it is shown, null otherwise.
extern TForm2* Form2;

