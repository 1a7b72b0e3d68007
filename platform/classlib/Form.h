#pragma once
#include "platform/classlib/ControlHost.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/FormAccessible.h"
#include "platform/system/Handles.h"
#include <functional>
#include <string>
#include <utility>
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
//   LoadLayout("TWNDQUARVINE", {Field("fundo", fundo), ...},
//              {MakeHandler("fecharClick", &TwndQuarvine::fecharClick)});
class TForm : public TComponent, public TControlHost, public TAccessibleForm {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    HWND Handle() const override { return hwnd_.get(); }
    // What the layout set, as scaled: the program reads the caption, the tests all of it.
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
    const std::vector<TControl*>& Controls() const override { return controls_; }
    // The topmost visible, enabled non-windowed control whose hit area holds a client point, or null.
    TGraphicControl* GraphicControlAt(POINT client) const;
    // The palette the form is shown with on a palette display: its first picture's that has
    // one (the banner's 236 colours), or null.
    HPALETTE Palette() const;

    bool Visible() const;
    // Shows the form as it was last shown: a form hidden while maximized comes back maximized.
    void Show();
    // The first showing of a program started maximized: maximized before it reaches the screen,
    // so that a window manager never sees it at its normal size.
    void ShowMaximized();
    void Hide();
    // Shows the form modally, owned by the window it is opened from (TApplication::ModalOwner):
    // the application's other windows are disabled until it closes.
    int ShowModal();
    // mrNone while the modal showing lasts; the tests wait on it.
    int ModalResult() const { return modalResult_; }
    bool Modal() const override { return modal_; }
    // A modal form ends its showing with mrCancel; the main form ends the application; others hide.
    // Every close goes through here (WM_CLOSE, Alt+F4, the taskbar's Close), CloseQuery first.
    void Close();
    // Asks the message loop to destroy the form once the current message is handled.
    void Release();
    bool Releasing() const { return releasing_; }

    // The windowed control that has, or gets back, the focus (the tests read it).
    TWinControl* ActiveControl() const { return activeControl_; }
    // Windowed controls that take focus, in tab order.
    std::vector<TWinControl*> TabList() const;
    // Moves the focus to the next (or previous) control in tab order.
    void SelectNext(bool forward);
    // Takes the focus from a control that is losing it (disabled): the form keeps the keyboard,
    // and Tab goes on from the start of the tab order. The control gets it back when it is
    // enabled again, unless another control has taken the focus meanwhile.
    void DefocusControls(TWinControl* from = nullptr) override;
    // A control was enabled: the one that lost the focus by being disabled takes it back.
    void ControlEnabled(TWinControl* control) override;
    // Keys the form handles for its controls (Tab, Enter on a button, Enter and Space on a
    // painted control Tab reached, Escape in a modal form); true when handled.
    bool DialogKey(HWND target, WPARAM vk);
    // The painted control that Tab gave the focus to (the form's window has the keyboard then),
    // or null.
    TControl* KeyFocus() const override { return keyFocus_; }
    // A key that clicks a control (F1 for "About...", say), wherever the focus is in the form.
    void SetShortcut(UINT vk, TControl* control) { shortcuts_.emplace_back(vk, control); }
    // The key that clicks the control, or 0.
    UINT ShortcutOf(const TControl* control) const override;
    // Gives the focus to a control, windowed or painted.
    void FocusControl(TControl* control) override;
    // Clicks a control once the current message is handled: a screen reader's default action,
    // whose caller must have its answer before a modal dialog opens.
    void PostClick(TControl* control) override;
    void ControlTextChanged(TControl* control) override;
    // The window's text, which no frame shows on a borderless form but screen readers and task
    // switchers read; the layout's Caption stays as it is.
    void SetWindowTitle(const std::string& utf8);

    bool SetProperty(const LayoutProperty& p) override;

protected:
    // Asked by Close before it does anything: false keeps the form as it is (a form whose work in
    // hand must end first takes the close over itself, or refuses it).
    virtual bool CloseQuery() { return true; }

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
    // Show and ShowMaximized: showCommand is SW_SHOWNORMAL or SW_SHOWMAXIMIZED.
    void ShowAs(int showCommand);
    // Back to a plain window after a showing that went through the layered style (Show).
    void EndLayered();
    static constexpr UINT_PTR kPlainAgainTimer = 0x515A;
    // The first child window's ID; the others follow in layout order.
    static constexpr int kFirstControlId = 100;
    // Posted by Release: the form deletes itself once the current message is handled.
    static constexpr UINT kReleaseMessage = WM_APP + 0x100;
    // Posted by PostClick, with the control's place in Controls().
    static constexpr UINT kClickMessage = WM_APP + 0x101;
    void FocusFirst();
    // Controls Tab reaches now, windowed or painted, in tab order.
    std::vector<TControl*> KeyTargets() const;
    void SetKeyFocus(TControl* control);
    // Where the focus cue of a painted control is drawn, in client coordinates.
    RECT FocusCueRect(const TControl& control) const;
    void InvalidateFocusCue() const;
    // Alt+Space on the main form: its window menu, as a captioned window has it.
    void ShowWindowMenu();
    // WM_GETOBJECT for the client area.
    LRESULT AccessibleObject(WPARAM wp);
    // The colours changed (a high-contrast scheme on or off): everything is drawn again.
    void ColoursChanged(bool forwardToChildren);
    TWinControl* WinControlOf(HWND child) const;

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
    TControl* keyFocus_ = nullptr;
    std::vector<std::pair<UINT, TControl*>> shortcuts_;
    TFormAccessible* accessible_ = nullptr;  // one reference held while the form lives
    bool modal_ = false;
    bool placed_ = false;
    bool releasing_ = false;
    bool focusStarted_ = false;
    int modalResult_ = mrNone;
};

// The form whose window this is, or null when it is none.
TForm* FormFromHandle(HWND hwnd);
