#pragma once
#include "platform/classlib/Component.h"
#include "platform/classlib/EventGuard.h"
#include "platform/classlib/FormHost.h"
#include "platform/system/Handles.h"
#include <windows.h>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

class TForm;

// The application object: the hidden window that carries the title and the taskbar button and owns
// the main form (a dialog is owned by the window it is opened from), the message loop, and the
// default error box. Every form is its component.
class TApplication : public TComponent, public TFormHost {
public:
    TApplication();
    ~TApplication() override;

    // Usable as an owner, as the forms' constructors take one.
    operator TComponent*() { return this; }

    void Initialize();
    HWND Handle() override;
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& utf8);
    TForm* MainForm() const override { return mainForm_; }

    // Creates a form; the variable is set before the form's constructor runs. The first form
    // created becomes the main form.
    template <class T>
    void CreateForm(T*& variable)
    {
        void* memory = ::operator new(sizeof(T));
        variable = static_cast<T*>(memory);
        try {
            new (memory) T(this);
        } catch (...) {
            variable = nullptr;
            ::operator delete(memory);
            // Passed on as a new throw, not `throw;`: the error may end the program at start-up,
            // and MinGW's unwinder aborts on a rethrow that nothing catches, without the
            // run-time's report (InstallUnhandledErrorReport).
            std::rethrow_exception(std::current_exception());
        }
        if (!mainForm_) mainForm_ = variable;
    }

    // Applies the start show command, shows the main form and handles messages until Terminate;
    // then shuts down.
    void Run();
    // The program's body (start-up, then Run): its exit code, 0. An error that escapes it, one
    // raised before the event loop runs (a damaged layout or picture, a window that cannot be
    // made, a missing resource), is shown in the error box once the forms are gone, then the
    // program ends with kUnhandledErrorExitCode. With no display, standard error says it alone.
    int Execute(const std::function<void()>& program);
    // Destroys the forms and the application window. Must happen before the process exits:
    // under Wine a window still alive when static objects are destroyed turns the exit code to 0.
    void Shutdown();
    // Handles one message, or waits for one. False once the quit request has been handled.
    bool HandleMessage() override;
    // Handles every waiting message and returns (for the tests, which turn the loop themselves).
    void ProcessMessages();
    bool Terminated() const override { return terminated_; }
    // Posts the quit request.
    void Terminate() override;
    void Minimize() override;
    void Restore();
    // The application window is iconic (the tests check a minimize by it).
    bool Minimized() const;

    // Calls an event handler; what escapes it goes to the default error box and the loop goes on.
    template <class F>
    void Guard(F&& f) noexcept
    {
        GuardEvent(std::forward<F>(f));
    }
    // The default error box: the title as caption, stop icon, OK, the message with a full stop
    // appended unless it is empty or ends in a character up to '.'. Only one is open at a time:
    // an error raised while it is open is not shown.
    void ShowException(const std::string& message);
    static std::string ErrorBoxText(const std::string& message);
    // The tests see by it that no error box was left open.
    bool ErrorBoxOpen() const { return errorBoxOpen_; }

    // The window that a dialog or message box opened now is owned by, so that the window manager
    // keeps it above the window it was opened from: the active window; when no window of ours is
    // active (another program is), the newest visible form that takes input; else the
    // application window. Never a form about to be destroyed, which would take the box with it.
    HWND ModalOwner() const override;

    // The show command the program was started with.
    int StartShowCommand() const;

private:
    // ShowException for the guard, raising nothing: a box that cannot be shown (no memory left
    // for its text) is given up rather than end the program.
    void Report(const char* message) noexcept;
    // The event guard's reporter: the application object's Report.
    static void ReportEventError(const char* message) noexcept;
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT Message(HWND, UINT, WPARAM, LPARAM);
    void ProcessOne(MSG& msg);
    friend class TForm;
    void FormDestroyed(TForm* f) override;
    // The newest visible form that takes input (a modal dialog rather than the main form) and is
    // not being released.
    TForm* TopForm() const;

    UniqueWindow hwnd_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool errorBoxOpen_ = false;
    std::vector<HWND> hiddenByMinimize_;
};

extern TApplication Application;

// Reports an error that ends the program: a line "title: message" on the standard error stream
// and, when `showBox` and a window can be made, the application's error box, which returns once
// the user has closed it. The message takes the error box's full stop. The title is the
// application's, else the program file's name.
void ReportFatalError(const std::string& message, bool showBox);
