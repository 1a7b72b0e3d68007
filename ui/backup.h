#pragma once
#include "engine/StatusTexts.h"
#include "platform/classlib/Forms.h"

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
};

// The dialog while it is shown, null otherwise.
extern TForm2* Form2;

