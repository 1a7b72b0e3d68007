#pragma once
#include "platform/classlib/Controls.h"
#include "platform/classlib/Exception.h"
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

enum TBorderStyle { bsNone, bsSingle };
enum TPosition { poDesigned, poDesktopCenter };

// A window built from its stored layout (the RCDATA resource named after its class in upper case).
// A derived form publishes its fields and handlers and then calls LoadLayout from its constructor:
//
//   Load("TWNDQUARVINE", {Field("fundo", fundo), ...}, {Handler("fecharClick", &TwndQuarvine::fecharClick)});
class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    HWND Handle() const { return hwnd_.get(); }
    const std::string& Caption() const { return caption_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    TColor Color() const { return color_; }
    TFont& Font() { return font_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    TPosition Position() const { return position_; }
    // The scale the layout was built at: num/den = system DPI / 96.
    int ScaleNum() const { return scaleNum_; }
    int ScaleDen() const { return scaleDen_; }

    // The controls in creation order (non-visual components are not controls).
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The topmost visible, enabled non-windowed control whose hit area holds a client point, or null.
    TGraphicControl* GraphicControlAt(POINT client) const;
    // The palette the form is shown with on a palette display: its first picture's that has
    // one (the banner's 236 colours), or null.
    HPALETTE Palette() const;

    bool Visible() const;
    void Show();
    void Hide();
    // Shows the form modally, owned by the window it is opened from (TApplication::ModalOwner):
    // the application's other windows are disabled until it closes.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    bool Modal() const { return modal_; }
    // A modal form ends its showing with mrCancel; the main form ends the application; others hide.
    void Close();
    // Asks the message loop to destroy the form once the current message is handled.
    void Release();
    bool Releasing() const { return releasing_; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // Windowed controls that take focus, in tab order.
    std::vector<TWinControl*> TabList() const;
    // Moves the focus to the next (or previous) control in tab order.
    void SelectNext(bool forward);
    // Takes the focus from a control that is losing it (disabled): the form keeps the keyboard,
    // and Tab goes on from the start of the tab order. The control gets it back when it is
    // enabled again, unless another control has taken the focus meanwhile.
    void DefocusControls(TWinControl* from = nullptr);
    // A control was enabled: the one that lost the focus by being disabled takes it back.
    void ControlEnabled(TWinControl* control);
    // Keys the form handles for its controls (Tab, Enter on a button); true when handled.
    bool DialogKey(HWND target, WPARAM vk);

    bool SetProperty(const LayoutProperty& p) override;

protected:
    using Handler = std::pair<std::string, TNotifyEvent>;
    struct FieldBinding {
        std::string name;
        std::function<bool(TComponent*)> assign;  // false when the component has the wrong class
    };
    template <class T>
    static FieldBinding Field(const std::string& name, T*& slot)
    {
        return {name, [&slot](TComponent* c) { return (slot = dynamic_cast<T*>(c)) != nullptr; }};
    }
    template <class F>
    Handler MakeHandler(const std::string& name, void (F::*method)(TObject*))
    {
        F* self = static_cast<F*>(this);
        return {name, [self, method](TObject* sender) { (self->*method)(sender); }};
    }
    // Reads the layout resource, creates and binds every component, scales and creates the window.
    // Raises EReadError for an unknown class, property, field or handler.
    void LoadLayout(const std::string& resource, const std::vector<FieldBinding>& fields,
                    const std::vector<Handler>& handlers);
    // The same from layout text; `className` is the class the text must describe.
    void LoadLayoutText(const std::string& text, const std::string& className,
                        const std::vector<FieldBinding>& fields, const std::vector<Handler>& handlers);

private:
    friend class TApplication;
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Message(UINT msg, WPARAM wp, LPARAM lp);
    void CreateWindowHandle();
    // The client size is now this: controls aligned to the client area follow it.
    void AlignControls(int width, int height);
    void Paint();
    // Realizes the form's palette in its window; true when it has one.
    bool RealizeOwnPalette();
    void PlaceOnDesktop();
    void FocusFirst();
    TWinControl* WinControlOf(HWND child) const;
    void DoClose();

    UniqueWindow hwnd_;
    std::string caption_;
    int left_ = 0, top_ = 0, clientWidth_ = 0, clientHeight_ = 0;
    TColor color_ = clBtnFace;
    TFont font_;
    TBorderStyle borderStyle_ = bsSingle;
    TPosition position_ = poDesigned;
    int scaleNum_ = 96, scaleDen_ = 96;
    std::vector<TControl*> controls_;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusToReturn_ = nullptr;  // disabled while it had the focus
    TGraphicControl* pressed_ = nullptr;
    bool modal_ = false;
    bool placed_ = false;
    bool releasing_ = false;
    bool focusStarted_ = false;
    int modalResult_ = mrNone;
};

// The application object: the hidden window that carries the title and the taskbar button and owns
// the main form (a dialog is owned by the window it is opened from), the message loop, and the
// default error box. Every form is its component.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Usable as Application.X and Application->X alike, and as an owner.
    TApplication* operator->() { return this; }
    operator TComponent*() { return this; }

    void Initialize();
    HWND Handle();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& utf8);
    TForm* MainForm() const { return mainForm_; }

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
    bool HandleMessage();
    // Handles every waiting message and returns.
    void ProcessMessages();
    bool Terminated() const { return terminated_; }
    // Posts the quit request.
    void Terminate();
    void Minimize();
    void Restore();
    bool Minimized() const;

    // Calls an event handler; what escapes it goes to the default error box and the loop goes on.
    template <class F>
    void Guard(F&& f) noexcept
    {
        try {
            f();
        } catch (const std::exception& e) {
            Report(e.what());
        } catch (...) {
            Report("Unknown error");
        }
    }
    // The default error box: the title as caption, stop icon, OK, the message with a full stop
    // appended unless it is empty or ends in a character up to '.'. Only one is open at a time:
    // an error raised while it is open is not shown.
    void ShowException(const std::string& message);
    static std::string ErrorBoxText(const std::string& message);
    bool ErrorBoxOpen() const { return errorBoxOpen_; }

    // The window that a dialog or message box opened now is owned by, so that the window manager
    // keeps it above the window it was opened from: the active window; when no window of ours is
    // active (another program is), the newest visible form that takes input; else the
    // application window. Never a form about to be destroyed, which would take the box with it.
    HWND ModalOwner() const;

    // Disables the application's enabled top-level windows except `except`; returns them.
    std::vector<HWND> DisableTaskWindows(HWND except);
    static void EnableTaskWindows(const std::vector<HWND>& windows);

    // The show command the program was started with.
    int StartShowCommand() const;

private:
    // ShowException for the guard, raising nothing: a box that cannot be shown (no memory left
    // for its text) is given up rather than end the program.
    void Report(const char* message) noexcept;
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT Message(HWND, UINT, WPARAM, LPARAM);
    void ProcessOne(MSG& msg);
    friend class TForm;
    void FormDestroyed(TForm* f);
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

// The application-wide cursor, shown over every window of the program while it is not crDefault.
class TScreen {
public:
    TScreen* operator->() { return this; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    int Width() const;
    int Height() const;
    int DesktopWidth() const;
    int DesktopHeight() const;
    int PixelsPerInch() const;

private:
    TCursor cursor_ = crDefault;
};

extern TApplication Application;
extern TScreen Screen;

// The plain message box: the application title as caption, no icon, one OK button that Enter
// and Escape press, owned by the window it is shown over. Returns when it is closed.
void ShowMessage(const std::string& utf8);

// Makes sure "Tahoma" draws as Tahoma: registers Wine's copy for this process when the system
// has no Tahoma family installed.
void EnsureTahoma();
