#include "ui/sobre.h"
#include <oleacc.h>
#include "platform/system/SystemCalls.h"

TForm1* Form1 = nullptr;

std::string SiteAddress(const std::string& host) { return "http://" + host; }

TForm1::TForm1(TComponent* owner) : TForm(owner)
{
    LoadLayout("TFORM1",
               {Field("Shape1", Shape1), Field("Label1", Label1), Field("Label2", Label2), Field("Label3", Label3),
                Field("Label5", Label5), Field("Label6", Label6), Field("Label4", Label4)},
               {MakeHandler("Label5Click", &TForm1::Label5Click),
                MakeHandler("Label3Click", &TForm1::Label3Click)});
    Label3->SetCaption(SiteAddress(kSiteHost));
    // Named by its title for screen readers; Escape and its "X" close it.
    SetWindowTitle(Label1->Caption());
    Label5->SetAccessibleName("Close");
    Label5->SetAccessibleRole(ROLE_SYSTEM_PUSHBUTTON);
}

// Closes the dialog on screen, which ends its modal showing; the main window then releases it.
void TForm1::Label5Click(TObject*)
{
    if (Form1) Form1->Close();
}

void TForm1::Label3Click(TObject*) { OpenSite(kSiteHost); }

// The shell hands the address to the browser and returns at once. Its result is not looked at:
// when no browser is there, whatever is said about it is the shell's to say.
void TForm1::OpenSite(const std::string& host)
{
    const std::string address = SiteAddress(host);
    SystemCalls().shellExecute(Application.Handle(), nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
