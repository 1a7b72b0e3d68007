/*
 * Answers a screen reader's IAccessible calls for one form, treating the form's client area as the
 * object and its meaningful controls as numbered children. A query checks its out pointers, then
 * reads a child ID through Resolve, which looks it up in the list Shown builds afresh from
 * AccessibleRoleOf; the work runs inside Guarded so that exceptions become HRESULTs. Child IDs are
 * positions in that list, so counting, navigation, hit testing, focus and focus events agree only
 * while they all use it. The form pointer goes null on Disconnect while clients may still hold
 * references, so it is tested before it is used.
 */
#include "platform/classlib/FormAccessible.h"
#include "platform/classlib/Controls.h"
#include "platform/system/Text.h"
#include <string>
#include <vector>

const IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

// Every method answers a call from another program: nothing may unwind out of it.
template <class F>
HRESULT Guarded(F&& f) noexcept
{
    // The function is noexcept, so an exception that got past these handlers would end the
    // program. Building the control list and converting strings can both throw.
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// An empty string gives S_FALSE with a null BSTR, which tells the client there is no text. On S_OK
// the receiver owns the BSTR and frees it.
HRESULT ToBstr(const std::string& utf8, BSTR* out)
{
    *out = nullptr;
    if (utf8.empty()) return S_FALSE;
    const WideText w = Widen(utf8);
    *out = SysAllocStringLen(w.c_str(), static_cast<UINT>(w.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// This order defines the child IDs. Controls without a role are left out: if the first of three
// has role 0, the second is child 1 and the third child 2. Hidden controls stay in, so hiding one
// does not renumber the rest, but a control that gains or loses its role shifts the IDs after it.
std::vector<TControl*> Shown(const TAccessibleForm& form)
{
    std::vector<TControl*> list;
    for (TControl* c : form.Controls())
        if (AccessibleRoleOf(*c)) list.push_back(c);
    return list;
}

// Carries roles and state flags as well as child IDs. The old content is overwritten without being
// freed, so callers run VariantInit on the variant first.
void SetId(VARIANT* v, LONG id)
{
    V_VT(v) = VT_I4;
    V_I4(v) = id;
}

bool Clickable(const TControl& c)
{
    const LONG role = AccessibleRoleOf(c);
    return role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_LINK || role == ROLE_SYSTEM_CHECKBUTTON;
}

// The system's own object for a child window, which knows it best, where the system has one.
IDispatch* WindowObject(const TControl* c)
{
    // A null control or a painted one fails the cast, and a control whose window is not made yet
    // has no handle; both give null.
    auto* w = dynamic_cast<const TWinControl*>(c);
    if (!w || !w->Handle()) return nullptr;
    IDispatch* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(w->Handle(), OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(&object))))
        return nullptr;
    // The reference obtained here passes to the caller, and get_accChild hands it on to the
    // client.
    return object;
}

RECT ScreenRect(const TAccessibleForm& form, const TControl& c)
{
    RECT r{};
    if (auto* w = dynamic_cast<const TWinControl*>(&c)) {
        GetWindowRect(w->Handle(), &r);
        return r;
    }
    // Painted controls have no window, so their rectangle is in the form's client coordinates and
    // must be mapped to the screen. The count of 2 maps both corners of the RECT together.
    auto* g = dynamic_cast<const TGraphicControl*>(&c);
    r = g ? g->HitRect() : c.BoundsRect();
    MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}

LONG AccessibleRoleOf(const TControl& c)
{
    // A role set on the control itself wins over the one its class gives. Below, the first
    // matching class decides, so a class derived from another one listed has to be tested before
    // its base.
    if (c.AccessibleRole()) return c.AccessibleRole();
    const bool named = !c.AccessibleName().empty();
    if (dynamic_cast<const TButton*>(&c)) return ROLE_SYSTEM_PUSHBUTTON;
    if (dynamic_cast<const TCheckBox*>(&c)) return ROLE_SYSTEM_CHECKBUTTON;
    if (dynamic_cast<const TProgressBar*>(&c)) return ROLE_SYSTEM_PROGRESSBAR;
    // The click handler is tested before the name: a clickable label is a link even when unnamed,
    // a plain one is static text only if it has a name, and otherwise it is skipped.
    if (dynamic_cast<const TLabel*>(&c)) return c.OnClick() ? ROLE_SYSTEM_LINK : named ? ROLE_SYSTEM_STATICTEXT : 0;
    if (dynamic_cast<const TImage*>(&c)) return c.OnClick() ? ROLE_SYSTEM_PUSHBUTTON : named ? ROLE_SYSTEM_GRAPHIC : 0;
    // A named shape frames a group of controls (the options), named as its heading says.
    if (dynamic_cast<const TShape*>(&c)) return named ? ROLE_SYSTEM_GROUPING : 0;
    return 0;
}

LONG AccessibleChildId(const TAccessibleForm& form, const TControl* control)
{
    const std::vector<TControl*> list = Shown(form);
    // IDs start at 1 because 0 is CHILDID_SELF. A control that is not in the list therefore gets
    // the value that names the form itself.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == control) return static_cast<LONG>(i + 1);
    return 0;
}

template <class F>
HRESULT TFormAccessible::ForChild(const VARIANT& child, F&& work) const
{
    // Resolve runs inside the guard too, since it allocates the list. When it refuses the ID, work
    // is not called, so callers clear their out values beforehand.
    return Guarded([&] {
        TControl* c;
        bool self;
        const HRESULT hr = Resolve(child, &c, &self);
        return FAILED(hr) ? hr : work(c, self);
    });
}

HRESULT TFormAccessible::Resolve(const VARIANT& child, TControl** control, bool* self) const
{
    *control = nullptr;
    *self = false;
    if (!form_) return RPC_E_DISCONNECTED;
    if (V_VT(&child) != VT_I4) return E_INVALIDARG;
    if (V_I4(&child) == CHILDID_SELF) {
        *self = true;
        return S_OK;
    }
    const std::vector<TControl*> list = Shown(*form_);
    // With three controls shown, IDs 1 to 3 pass, while 4 and -1 are refused. An ID kept by a
    // client is checked against the list as it is now.
    if (V_I4(&child) < 1 || static_cast<std::size_t>(V_I4(&child)) > list.size()) return E_INVALIDARG;
    *control = list[static_cast<std::size_t>(V_I4(&child) - 1)];
    return S_OK;
}

HRESULT TFormAccessible::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    // All three interfaces get the same pointer, which keeps the object's COM identity the same
    // whichever one is asked for.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kIidAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TFormAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG TFormAccessible::Release()
{
    const LONG left = InterlockedDecrement(&refs_);
    // The count starts at 1 for the creator, and the private destructor leaves this as the way the
    // object ends, so it must be made with new. The result comes from the local copy because refs_
    // is gone after the delete.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT TFormAccessible::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT TFormAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT TFormAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT TFormAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT TFormAccessible::get_accParent(IDispatch** parent)
{
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!form_) return RPC_E_DISCONNECTED;
    // The form's window, as the system gives it.
    if (FAILED(AccessibleObjectFromWindow(form_->Handle(), OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent))))
        *parent = nullptr;
    return *parent ? S_OK : S_FALSE;
}

HRESULT TFormAccessible::get_accChildCount(LONG* count)
{
    if (!count) return E_POINTER;
    if (!form_) return RPC_E_DISCONNECTED;
    return Guarded([&] {
        *count = static_cast<LONG>(Shown(*form_).size());
        return S_OK;
    });
}

HRESULT TFormAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    return ForChild(child, [&](TControl* c, bool self) {
        // The object is not its own child, so CHILDID_SELF is refused.
        if (self) return E_INVALIDARG;
        // A painted control is an element of this object; a child window is its own object
        // where the system has one for it, or an element here too.
        *object = WindowObject(c);
        // S_FALSE with a null object tells the client to go on using this object with the same
        // child ID.
        return *object ? S_OK : S_FALSE;
    });
}

HRESULT TFormAccessible::get_accName(VARIANT child, BSTR* name)
{
    if (!name) return E_POINTER;
    *name = nullptr;
    return ForChild(child, [&](TControl* c, bool self) {
        if (self) {
            // The window's text: a dialog's heading, as no caption bar shows it.
            wchar_t text[256];
            // Text longer than 255 characters is cut to fit the buffer with its terminator. No
            // text gives a length of 0.
            const int n = GetWindowTextW(form_->Handle(), text, 256);
            return ToBstr(Narrow(text, n), name);
        }
        return ToBstr(c->AccessibleName(), name);
    });
}

HRESULT TFormAccessible::get_accValue(VARIANT child, BSTR* value)
{
    if (!value) return E_POINTER;
    *value = nullptr;
    return ForChild(child, [&](TControl* c, bool) {
        // For the form itself the control is null, and casting null gives null, so it is answered
        // like any control that is not a progress bar.
        auto* bar = dynamic_cast<TProgressBar*>(c);
        if (!bar) return DISP_E_MEMBERNOTFOUND;
        const int span = bar->Max() - bar->Min();
        // From 50 to 250 with the position at 100, this is 50 * 100 / 200, or "25%". MulDiv rounds
        // to the nearest whole number and keeps the product in 64 bits; an empty range reads "0%".
        const int percent = span > 0 ? MulDiv(bar->Position() - bar->Min(), 100, span) : 0;
        return ToBstr(std::to_string(percent) + "%", value);
    });
}

HRESULT TFormAccessible::get_accDescription(VARIANT, BSTR* description)
{
    if (!description) return E_POINTER;
    *description = nullptr;
    // The child ID is not looked at: no element has a description, whatever the ID.
    return form_ ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT TFormAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role) return E_POINTER;
    VariantInit(role);
    return ForChild(child, [&](TControl* c, bool self) {
        // The control is null when self is set, so its role may be asked for only in the other
        // branch.
        SetId(role, self ? (form_->Modal() ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT) : AccessibleRoleOf(*c));
        return S_OK;
    });
}

HRESULT TFormAccessible::get_accState(VARIANT child, VARIANT* state)
{
    if (!state) return E_POINTER;
    VariantInit(state);
    return ForChild(child, [&](TControl* c, bool self) {
        // GetFocus sees only the windows of the calling thread's input queue, so the focus is
        // found when this runs on the form's thread.
        const HWND focus = GetFocus();
        LONG s = 0;
        if (self) {
            s = STATE_SYSTEM_FOCUSABLE;
            // The form's window also holds the system focus on behalf of a painted control; the
            // form counts as focused only when no such control has it.
            if (focus == form_->Handle() && !form_->KeyFocus()) s |= STATE_SYSTEM_FOCUSED;
        } else {
            const LONG role = AccessibleRoleOf(*c);
            if (!c->Visible()) s |= STATE_SYSTEM_INVISIBLE;
            if (!c->Enabled()) s |= STATE_SYSTEM_UNAVAILABLE;
            if (role == ROLE_SYSTEM_STATICTEXT || role == ROLE_SYSTEM_PROGRESSBAR) s |= STATE_SYSTEM_READONLY;
            if (role == ROLE_SYSTEM_LINK) s |= STATE_SYSTEM_LINKED;
            if (c->TabStop()) s |= STATE_SYSTEM_FOCUSABLE;
            if (auto* w = dynamic_cast<TWinControl*>(c)) {
                // Without the null test, a control with no window would match when nothing has the
                // focus.
                if (focus && focus == w->Handle()) s |= STATE_SYSTEM_FOCUSED;
            } else if (form_->KeyFocus() == c && focus == form_->Handle()) {
                s |= STATE_SYSTEM_FOCUSED;
            }
            if (auto* box = dynamic_cast<TCheckBox*>(c); box && box->Checked()) s |= STATE_SYSTEM_CHECKED;
        }
        SetId(state, s);
        return S_OK;
    });
}

HRESULT TFormAccessible::get_accHelp(VARIANT, BSTR* help)
{
    if (!help) return E_POINTER;
    *help = nullptr;
    return form_ ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT TFormAccessible::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic)
{
    if (file) *file = nullptr;
    if (topic) *topic = -1;
    return form_ ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
}

HRESULT TFormAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    if (!shortcut) return E_POINTER;
    *shortcut = nullptr;
    return ForChild(child, [&](TControl* c, bool self) {
        const UINT vk = self ? 0 : form_->ShortcutOf(c);
        // A control without a shortcut gives 0 and falls below VK_F1. Only function keys are
        // reported: VK_F5 - VK_F1 + 1 is 5, so "F5".
        if (vk < VK_F1 || vk > VK_F24) return DISP_E_MEMBERNOTFOUND;
        return ToBstr("F" + std::to_string(vk - VK_F1 + 1), shortcut);
    });
}

HRESULT TFormAccessible::get_accFocus(VARIANT* child)
{
    if (!child) return E_POINTER;
    VariantInit(child);
    if (!form_) return RPC_E_DISCONNECTED;
    return Guarded([&] {
        const HWND focus = GetFocus();
        if (focus == form_->Handle()) {
            SetId(child, form_->KeyFocus() ? AccessibleChildId(*form_, form_->KeyFocus()) : CHILDID_SELF);
            return S_OK;
        }
        // The focus is not on the form's window, so it can only be on one of the child windows. If
        // none has it, the answer is S_FALSE with an empty variant.
        for (TControl* c : Shown(*form_)) {
            auto* w = dynamic_cast<TWinControl*>(c);
            if (w && focus && w->Handle() == focus) {
                SetId(child, AccessibleChildId(*form_, c));
                return S_OK;
            }
        }
        return S_FALSE;
    });
}

HRESULT TFormAccessible::get_accSelection(VARIANT* children)
{
    if (!children) return E_POINTER;
    VariantInit(children);
    return form_ ? S_FALSE : RPC_E_DISCONNECTED;
}

HRESULT TFormAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (!action) return E_POINTER;
    *action = nullptr;
    return ForChild(child, [&](TControl* c, bool self) {
        if (self || !Clickable(*c)) return DISP_E_MEMBERNOTFOUND;
        const LONG role = AccessibleRoleOf(*c);
        if (role == ROLE_SYSTEM_CHECKBUTTON)
            return ToBstr(static_cast<TCheckBox*>(c)->Checked() ? "Uncheck" : "Check", action);
        return ToBstr(role == ROLE_SYSTEM_LINK ? "Jump" : "Press", action);
    });
}

HRESULT TFormAccessible::accSelect(LONG flags, VARIANT child)
{
    return ForChild(child, [&](TControl* c, bool self) {
        // The flags must be exactly SELFLAG_TAKEFOCUS; combined with any selection flag the call
        // is refused, as there is no selection here.
        if (flags != SELFLAG_TAKEFOCUS || self || !c->TabStop()) return DISP_E_MEMBERNOTFOUND;
        form_->FocusControl(c);
        return S_OK;
    });
}

HRESULT TFormAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child)
{
    if (!left || !top || !width || !height) return E_POINTER;
    return ForChild(child, [&](TControl* c, bool self) {
        RECT r{};
        if (self) {
            // The client area, not the whole window, since that is what this object stands for;
            // the frame belongs to the parent.
            GetClientRect(form_->Handle(), &r);
            MapWindowPoints(form_->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        } else {
            r = ScreenRect(*form_, *c);
        }
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    });
}

HRESULT TFormAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end)
{
    if (!end) return E_POINTER;
    VariantInit(end);
    return ForChild(start, [&](TControl*, bool self) {
        const LONG count = static_cast<LONG>(Shown(*form_).size());
        // Zero means no such move, which is also the result for directions not handled below. With
        // three children, next from 3 gives 4 and ends in S_FALSE, as does the first child of a
        // form that shows none.
        LONG to = 0;
        if (self && direction == NAVDIR_FIRSTCHILD) to = 1;
        else if (self && direction == NAVDIR_LASTCHILD) to = count;
        else if (!self && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)) to = V_I4(&start) + 1;
        else if (!self && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)) to = V_I4(&start) - 1;
        if (to < 1 || to > count) return S_FALSE;
        SetId(end, to);
        return S_OK;
    });
}

HRESULT TFormAccessible::accHitTest(LONG x, LONG y, VARIANT* child)
{
    if (!child) return E_POINTER;
    VariantInit(child);
    if (!form_) return RPC_E_DISCONNECTED;
    return Guarded([&] {
        POINT pt{x, y};
        RECT client;
        GetClientRect(form_->Handle(), &client);
        // Only pt becomes client coordinates, for the test against the client area. The controls'
        // rectangles are in screen coordinates and are compared with the original x and y.
        ScreenToClient(form_->Handle(), &pt);
        if (!PtInRect(&client, pt)) return S_FALSE;
        const std::vector<TControl*> list = Shown(*form_);
        // Child windows lie above everything painted; among the painted, the later on top.
        LONG hit = CHILDID_SELF;
        // Goes from the last control to the first; the test comes before the decrement, so the
        // unsigned index stops at 0. If painted control 3 and child window 2 both lie under the
        // point, 3 is noted first, then 2 replaces it and ends the search.
        for (std::size_t i = list.size(); i-- > 0;) {
            const RECT r = ScreenRect(*form_, *list[i]);
            if (!list[i]->Visible() || !PtInRect(&r, POINT{x, y})) continue;
            if (list[i]->IsWindowed()) {
                hit = static_cast<LONG>(i + 1);
                break;
            }
            // Keeps the topmost painted control but goes on searching, since a child window
            // earlier in the list would still cover it.
            if (hit == CHILDID_SELF) hit = static_cast<LONG>(i + 1);
        }
        SetId(child, hit);
        return S_OK;
    });
}

HRESULT TFormAccessible::accDoDefaultAction(VARIANT child)
{
    return ForChild(child, [&](TControl* c, bool self) {
        // A disabled control still names its action in get_accDefaultAction, but performing it is
        // refused here.
        if (self || !Clickable(*c) || !c->Enabled()) return DISP_E_MEMBERNOTFOUND;
        // Done once the caller has its answer: the action may open a modal dialog.
        form_->PostClick(c);
        return S_OK;
    });
}

HRESULT TFormAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT TFormAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }
