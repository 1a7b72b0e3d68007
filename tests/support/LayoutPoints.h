#pragma once
// Where to click: points taken from a form's stored layout (the text compiled into the program as
// its RCDATA resource), scaled to the system's dpi as the forms scale their controls, so that the
// tests follow the layout instead of copying its numbers.
#include "platform/classlib/Forms.h"
#include "platform/classlib/Layout.h"
#include <windows.h>
#include <stdexcept>
#include <string>

namespace layout {

class FormLayout {
public:
    // `resource` is the layout's resource name, the form's class in capitals ("TFORM2"); `dpi`
    // the one to scale to, the system's when 0 (another process may have been started at another).
    explicit FormLayout(const std::string& resource, int dpi = 0)
    {
        const std::vector<std::uint8_t> bytes = LoadRcData(resource);
        root_ = ParseLayout(std::string(bytes.begin(), bytes.end()));
        den_ = Int(root_, "PixelsPerInch");
        num_ = dpi ? dpi : Screen.PixelsPerInch();
    }

    // The client area, scaled.
    SIZE ClientSize() const { return {S(Int(root_, "ClientWidth")), S(Int(root_, "ClientHeight"))}; }

    // A control's place in client coordinates, scaled: left and width each, as the forms do.
    RECT Rect(const std::string& control) const
    {
        const LayoutNode& c = Node(control);
        const int left = S(Int(c, "Left")), top = S(Int(c, "Top"));
        return {left, top, left + S(Int(c, "Width")), top + S(Int(c, "Height"))};
    }
    POINT Centre(const std::string& control) const
    {
        const RECT r = Rect(control);
        return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    }
    // The point (dx, dy) layout pixels from a control's top left (from the client's when
    // `control` is the form itself), scaled; it may lie outside the control.
    POINT At(const std::string& control, int dx, int dy) const
    {
        if (control == root_.name) return {S(dx), S(dy)};
        const LayoutNode& c = Node(control);
        return {S(Int(c, "Left") + dx), S(Int(c, "Top") + dy)};
    }
    // As At, for a click that must meet no control: raises when the point lies on one (other than
    // a control aligned to fill the client, which lies under everything) or off the client.
    POINT Free(const std::string& control, int dx, int dy) const
    {
        const LayoutNode& from = control == root_.name ? root_ : Node(control);
        const int x = (control == root_.name ? 0 : Int(from, "Left")) + dx;
        const int y = (control == root_.name ? 0 : Int(from, "Top")) + dy;
        if (x < 0 || y < 0 || x >= Int(root_, "ClientWidth") || y >= Int(root_, "ClientHeight"))
            throw std::logic_error(Where(x, y) + " is off the client of " + root_.name);
        for (const LayoutNode& c : root_.children) {
            if (!Has(c, "Width") || Ident(c, "Align") == "alClient") continue;
            const int l = Int(c, "Left"), t = Int(c, "Top");
            if (x >= l && x < l + Int(c, "Width") && y >= t && y < t + Int(c, "Height"))
                throw std::logic_error(Where(x, y) + " lies on " + c.name);
        }
        return {S(x), S(y)};
    }

private:
    int S(int v) const { return num_ == den_ ? v : MulDiv(v, num_, den_); }
    static std::string Where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
    const LayoutNode& Node(const std::string& name) const
    {
        for (const LayoutNode& c : root_.children)
            if (c.name == name) return c;
        throw std::invalid_argument("no control " + name + " in the layout of " + root_.name);
    }
    static const LayoutProperty* Find(const LayoutNode& n, const std::string& name)
    {
        for (const LayoutProperty& p : n.properties)
            if (p.name == name) return &p;
        return nullptr;
    }
    static bool Has(const LayoutNode& n, const std::string& name) { return Find(n, name) != nullptr; }
    static int Int(const LayoutNode& n, const std::string& name)
    {
        if (const LayoutProperty* p = Find(n, name)) return LayoutInt(*p);
        throw std::invalid_argument(n.name + " has no " + name + " in its layout");
    }
    static std::string Ident(const LayoutNode& n, const std::string& name)
    {
        const LayoutProperty* p = Find(n, name);
        return p ? LayoutIdent(*p) : std::string();
    }

    LayoutNode root_;
    int num_ = 96, den_ = 96;
};

// The three forms of the program.
inline FormLayout Main(int dpi = 0) { return FormLayout("TWNDQUARVINE", dpi); }
inline FormLayout Backup() { return FormLayout("TFORM2"); }
inline FormLayout About() { return FormLayout("TFORM1"); }

}  // namespace layout
