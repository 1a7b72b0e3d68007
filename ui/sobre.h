#pragma once
#include "platform/classlib/Forms.h"
#include <string>

// The maker's web site. The link's caption and the address it opens are both made from it, and
// nothing else ever reaches the shell.
inline constexpr const char* kSiteHost = "www.quarvine.com.br";
// "http://" followed by the host.
std::string SiteAddress(const std::string& host);

// The About dialog: title and version, credit, the site link and a notice; the blue "X" closes it.
// Its layout is ui/sobre.dfm.
class TForm1 : public TForm {
public:
    TShape* Shape1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label4 = nullptr;

    void Label5Click(TObject* sender);
    void Label3Click(TObject* sender);
    // Asks the shell to open http://host in the default browser; the outcome is the shell's.
    void OpenSite(const std::string& host);

    explicit TForm1(TComponent* owner);
};

// The dialog while it is shown, null otherwise.
extern TForm1* Form1;
