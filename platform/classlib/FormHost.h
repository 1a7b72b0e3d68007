#pragma once
#include <windows.h>

class TForm;

// What a form needs of the application that runs it: the window that owns the forms, the
// message loop a modal form turns, and the application-wide moves (minimize, quit). The
// application installs itself when it is made.
class TFormHost {
public:
    // The window a top-level form is owned by; made when first asked for.
    virtual HWND Handle() = 0;
    virtual TForm* MainForm() const = 0;
    // The window a dialog opened now is owned by.
    virtual HWND ModalOwner() const = 0;
    virtual bool HandleMessage() = 0;
    virtual bool Terminated() const = 0;
    virtual void Terminate() = 0;
    virtual void Minimize() = 0;
    // The form is being destroyed.
    virtual void FormDestroyed(TForm* form) = 0;

protected:
    ~TFormHost() = default;
};

void SetFormHost(TFormHost* host) noexcept;
// The installed host. Every form needs one: the application object installs itself.
TFormHost& FormHost();
// The installed host or null, for paths that may not raise.
TFormHost* InstalledFormHost() noexcept;
