// A form from its layout: the properties it reads, the components it creates and binds.
#include "platform/classlib/Form.h"
#include "platform/classlib/FormHost.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/Exception.h"
#include "platform/system/Text.h"
#include <algorithm>
#include <cctype>
#include <map>

namespace {

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The classes a layout may name.
using Factory = TComponent* (*)(TComponent*);
template <class T>
TComponent* Make(TComponent* owner)
{
    return new T(owner);
}
const std::map<std::string, Factory>& KnownClasses()
{
    static const std::map<std::string, Factory> classes = {
        {"TShape", &Make<TShape>},       {"TImage", &Make<TImage>},       {"TLabel", &Make<TLabel>},
        {"TButton", &Make<TButton>},     {"TCheckBox", &Make<TCheckBox>}, {"TProgressBar", &Make<TProgressBar>},
        {"TTimer", &Make<TTimer>},
    };
    return classes;
}

}

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm()
{
    if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    if (accessible_) {
        // A screen reader may still hold the object: it now answers as for a window gone.
        accessible_->Disconnect();
        CoDisconnectObject(accessible_, 0);
        accessible_->Release();
        accessible_ = nullptr;
    }
    controls_.clear();
    activeControl_ = nullptr;
    focusToReturn_ = nullptr;
    pressed_ = nullptr;
    keyFocus_ = nullptr;
    shortcuts_.clear();
    DestroyComponents();
    hwnd_.reset();
    if (TFormHost* host = InstalledFormHost()) host->FormDestroyed(this);
}

bool TForm::SetProperty(const LayoutProperty& p)
{
    const std::string& n = p.name;
    if (n == "Left") left_ = LayoutInt(p);
    else if (n == "Top") top_ = LayoutInt(p);
    else if (n == "ClientWidth") clientWidth_ = LayoutInt(p);
    else if (n == "ClientHeight") clientHeight_ = LayoutInt(p);
    else if (n == "Caption") caption_ = LayoutString(p);
    else if (n == "Color") color_ = LayoutColor(p);
    else if (n == "PixelsPerInch") {
        scaleDen_ = LayoutInt(p);
        if (scaleDen_ <= 0) LayoutFail(p, "must be positive");
    } else if (n == "TextHeight") LayoutInt(p);  // the designer's measure; fonts are given in full
    else if (n == "BorderStyle") {
        std::string v = LayoutIdent(p);
        if (v == "bsNone") borderStyle_ = bsNone;
        else if (v == "bsSingle") borderStyle_ = bsSingle;
        else LayoutFail(p, "unknown border style " + v);
    } else if (n == "Position") {
        std::string v = LayoutIdent(p);
        if (v == "poDesktopCenter") position_ = poDesktopCenter;
        else if (v == "poDesigned") position_ = poDesigned;
        else LayoutFail(p, "unknown position " + v);
    } else if (n.rfind("Font.", 0) == 0) return font_.SetProperty(n.substr(5), p);
    else return TComponent::SetProperty(p);
    return true;
}

void TForm::LoadLayout(const std::string& resource, const std::vector<FieldBinding>& fields,
                       const std::vector<Handler>& handlers)
{
    std::vector<std::uint8_t> bytes = LoadRcData(resource);
    LoadLayoutText(std::string(bytes.begin(), bytes.end()), resource, fields, handlers);
}

void TForm::LoadLayoutText(const std::string& text, const std::string& className,
                           const std::vector<FieldBinding>& fields, const std::vector<Handler>& handlers)
{
    LayoutNode root = ParseLayout(text);
    if (Upper(root.className) != Upper(className))
        throw EReadError("Layout of " + className + " describes " + root.className);
    SetName(root.name);

    auto bindEvent = [&](TComponent* target, const LayoutProperty& p) {
        std::string handler = LayoutIdent(p);
        auto it = std::find_if(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.first == handler; });
        if (it == handlers.end()) LayoutFail(p, "no handler " + handler + " in " + root.className);
        if (!target->SetEvent(p.name, it->second)) LayoutFail(p, "no such event of " + target->Name());
    };
    for (const LayoutProperty& p : root.properties) {
        if (p.name.rfind("On", 0) == 0) bindEvent(this, p);
        else if (!SetProperty(p)) LayoutFail(p, "unknown property of " + root.className);
    }

    std::vector<bool> bound(fields.size(), false);
    for (const LayoutNode& child : root.children) {
        auto cls = KnownClasses().find(child.className);
        if (cls == KnownClasses().end())
            throw EReadError("Error reading layout, line " + std::to_string(child.line) + ": class " +
                             child.className + " not found");
        if (!child.children.empty())
            throw EReadError("Error reading layout, line " + std::to_string(child.line) + ": " + child.name +
                             " cannot hold other components");
        if (FindComponent(child.name))
            throw EReadError("Error reading layout, line " + std::to_string(child.line) +
                             ": a component named " + child.name + " already exists");
        TComponent* c = cls->second(this);
        c->SetName(child.name);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            control->SetParent(this);
            // IDs by place in the layout, clear of IDOK and IDCANCEL, which dialogs give meaning.
            if (auto* w = dynamic_cast<TWinControl*>(control))
                w->SetControlId(kFirstControlId + static_cast<int>(controls_.size()));
            controls_.push_back(control);
        }
        for (const LayoutProperty& p : child.properties) {
            if (p.name.rfind("On", 0) == 0) bindEvent(c, p);
            else if (!c->SetProperty(p)) LayoutFail(p, "unknown property of " + child.className);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name != child.name) continue;
            if (!fields[i].assign(c))
                throw EReadError("Field " + child.name + " of " + root.className + " is not a " + child.className);
            bound[i] = true;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!bound[i]) throw EReadError("Field " + fields[i].name + " of " + root.className + " not found in layout");

    // Layouts are in pixels at PixelsPerInch; scale them to the system's.
    scaleNum_ = Screen.PixelsPerInch();
    if (scaleNum_ != scaleDen_) {
        clientWidth_ = MulDiv(clientWidth_, scaleNum_, scaleDen_);
        clientHeight_ = MulDiv(clientHeight_, scaleNum_, scaleDen_);
        font_.SetHeight(MulDiv(font_.Height(), scaleNum_, scaleDen_));
        for (TControl* c : controls_) c->ScaleBy(scaleNum_, scaleDen_);
    }
    AlignControls(clientWidth_, clientHeight_);

    CreateWindowHandle();
    for (TComponent* c : Components()) c->Loaded();

    // Child windows' z-order is their tab order.
    HWND after = HWND_TOP;
    for (TWinControl* w : TabList()) {
        SetWindowPos(w->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w->Handle();
    }
}

void TForm::AlignControls(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    for (TControl* c : controls_)
        if (c->Align() == alClient) c->SetBounds(0, 0, width, height);
}

void TForm::SetWindowTitle(const std::string& utf8)
{
    if (hwnd_) SetWindowTextW(hwnd_.get(), Widen(utf8).c_str());
}
