#pragma once
#include <windows.h>
#include <oleacc.h>
#include <vector>

class TControl;

// What the object reads of its form, and the two things it asks of it.
class TAccessibleForm {
public:
    virtual HWND Handle() const = 0;
    virtual const std::vector<TControl*>& Controls() const = 0;
    // The painted control that has the keyboard focus, or null.
    virtual TControl* KeyFocus() const = 0;
    virtual bool Modal() const = 0;
    // The key that clicks the control, or 0.
    virtual UINT ShortcutOf(const TControl* control) const = 0;
    virtual void FocusControl(TControl* control) = 0;
    // Clicks the control once the current message is handled.
    virtual void PostClick(TControl* control) = 0;

protected:
    ~TAccessibleForm() = default;
};

// The MSAA role a control shows a screen reader with (its own, or the one its class gives), or
// 0 when it means nothing to one (an unnamed shape or picture).
LONG AccessibleRoleOf(const TControl& control);

// What a form answers WM_GETOBJECT with: an object for its client area whose children are the
// controls that mean something to a screen reader, the painted ones (texts, links, the banner's
// marks, the options' group) as well as the child windows. Child IDs are 1 and up in layout
// order (AccessibleChildId).
class TFormAccessible final : public IAccessible {
public:
    explicit TFormAccessible(TAccessibleForm& form) : form_(&form) {}
    TFormAccessible(const TFormAccessible&) = delete;
    TFormAccessible& operator=(const TFormAccessible&) = delete;
    // The form is going: later calls fail as for a window that is gone.
    void Disconnect() { form_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: no type information; clients call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~TFormAccessible() = default;
    // The control a child ID names; CHILDID_SELF gives null with *self set.
    HRESULT Resolve(const VARIANT& child, TControl** control, bool* self) const;
    // work(control, self) for the control a child ID names, guarded: what Resolve refuses is
    // answered without it.
    template <class F>
    HRESULT ForChild(const VARIANT& child, F&& work) const;
    LONG refs_ = 1;
    TAccessibleForm* form_;
};

// IAccessible's interface ID, which not every build's libraries define.
extern const IID kIidAccessible;

// The child ID of a control in its form's object, or 0 when it is not shown to screen readers.
LONG AccessibleChildId(const TAccessibleForm& form, const TControl* control);
