#include "support/Desktop.h"
#include "support/UiDriver.h"
#include "support/UnixSide.h"
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace desktop {

namespace {

int Run(const std::vector<std::string>& args, std::string* output = nullptr) { return unixside::Run(args, output); }

std::string Xprop(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"xprop"};
    all.insert(all.end(), args.begin(), args.end());
    std::string out;
    Run(all, &out);
    return out;
}

// The window ids after '#' in an xprop line such as "_NET_CLIENT_LIST(WINDOW): window id # 0x1, 0x2".
std::vector<unsigned long> WindowIds(const std::string& line)
{
    std::vector<unsigned long> ids;
    const std::size_t hash = line.find('#');
    if (hash == std::string::npos) return ids;
    std::istringstream in(line.substr(hash + 1));
    std::string word;
    while (in >> word) ids.push_back(std::strtoul(word.c_str(), nullptr, 16));
    return ids;
}

std::string Hex(unsigned long id)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", id);
    return buf;
}

// The window manager's clients whose xprop text passes `keep`, bottom of the stacking order first.
std::vector<ClientWindow> Clients(const std::function<bool(const std::string&)>& keep)
{
    std::vector<ClientWindow> found;
    for (unsigned long id : WindowIds(Xprop({"-root", "_NET_CLIENT_LIST_STACKING"}))) {
        const std::string props = Xprop({"-id", Hex(id), "WM_CLASS", "_NET_WM_STATE", "WM_NAME"});
        if (!keep(props)) continue;
        ClientWindow w;
        w.id = id;
        w.skipTaskbar = props.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos;
        w.hidden = props.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
        const std::size_t name = props.find("WM_NAME(");
        if (name != std::string::npos) {
            const std::size_t open = props.find('"', name), close = props.rfind('"');
            if (open != std::string::npos && close > open) w.name = props.substr(open + 1, close - open - 1);
        }
        found.push_back(w);
    }
    return found;
}

// Wine names a window's X class after the program's file, lowercased ("ui_test_desktop.exe").
std::string OwnClassName()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string name = Narrow(path, static_cast<int>(n));
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // Winelib runs name.exe.so as name.exe.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

const char kOtherTitle[] = "Another program";

}  // namespace

bool Managed() { return Xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") != std::string::npos; }

void Click(HWND window, int x, int y, int pumpMs)
{
    POINT pt{x, y};
    ClientToScreen(window, &pt);
    Run({"xdotool", "mousemove", "--sync", std::to_string(pt.x), std::to_string(pt.y), "click", "1"});
    ui::Pump(pumpMs);
}

void AltTab(int pumpMs)
{
    // As a hand types it, each key held a moment: sent at once, Tab's release can end the window
    // manager's keyboard grab before a busy manager has opened its switcher, and Alt's release
    // then goes to the program, leaving the switcher waiting for it.
    Run({"xdotool", "keydown", "alt", "sleep", "0.2", "keydown", "Tab", "sleep", "0.3", "keyup", "Tab", "sleep", "0.5",
         "keyup", "alt"});
    ui::Pump(pumpMs);
}

std::vector<ClientWindow> OwnClients()
{
    // Started by the 32-bit loader beside wine64, a Winelib program keeps its ".so" in the class.
    const std::string wmClass = "WM_CLASS(STRING) = \"" + OwnClassName();
    return Clients([&wmClass](const std::string& props) {
        return props.find(wmClass + "\"") != std::string::npos || props.find(wmClass + ".so\"") != std::string::npos;
    });
}

std::vector<ClientWindow> TaskbarEntries()
{
    std::vector<ClientWindow> entries;
    for (const ClientWindow& w : OwnClients())
        if (!w.skipTaskbar) entries.push_back(w);
    return entries;
}

void Minimize(unsigned long xWindow, int pumpMs)
{
    Run({"xdotool", "windowminimize", Hex(xWindow)});
    ui::Pump(pumpMs);
}

void Activate(unsigned long xWindow, int pumpMs)
{
    Run({"xdotool", "windowactivate", Hex(xWindow)});
    ui::Pump(pumpMs);
}

void ClickOnScreen(int x, int y, int pumpMs)
{
    Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    ui::Pump(pumpMs);
}

unsigned long XWindowOf(HWND window)
{
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

bool Viewable(unsigned long xWindow)
{
    std::string out;
    return xWindow && Run({"xwininfo", "-id", Hex(xWindow)}, &out) == 0 && out.find("Map State: IsViewable") != std::string::npos;
}

unsigned long ActiveWindow()
{
    const std::vector<unsigned long> ids = WindowIds(Xprop({"-root", "_NET_ACTIVE_WINDOW"}));
    return ids.empty() ? 0 : ids.front();
}

namespace {

// The numbers of a 32-bit property ("NAME = 1, 2, 3"), as xprop prints it with format 32c.
std::vector<unsigned long> Cardinals(unsigned long xWindow, const std::string& property)
{
    const std::string out = Xprop({"-id", Hex(xWindow), "-notype", "-f", property, "32c", property});
    std::vector<unsigned long> values;
    const std::size_t eq = out.find('=');
    if (eq == std::string::npos) return values;
    std::string list = out.substr(eq + 1);
    for (char& c : list)
        if (c == ',') c = ' ';
    std::istringstream in(list);
    unsigned long v;
    while (in >> v) values.push_back(v);
    return values;
}

}  // namespace

RECT TaskbarButton(unsigned long xWindow)
{
    const std::vector<unsigned long> g = Cardinals(xWindow, "_NET_WM_ICON_GEOMETRY");
    if (g.size() != 4 || g[2] == 0 || g[3] == 0) return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(g[0]), static_cast<LONG>(g[1]), static_cast<LONG>(g[0] + g[2]),
                static_cast<LONG>(g[1] + g[3])};
}

std::vector<IconImage> WindowIcons(unsigned long xWindow)
{
    const std::vector<unsigned long> data = Cardinals(xWindow, "_NET_WM_ICON");
    std::vector<IconImage> images;
    for (std::size_t i = 0; i + 2 <= data.size();) {
        IconImage image;
        image.width = data[i];
        image.height = data[i + 1];
        const std::size_t n = image.width * image.height;
        if (n == 0 || i + 2 + n > data.size()) break;
        image.pixels.assign(data.begin() + static_cast<long>(i) + 2, data.begin() + static_cast<long>(i + 2 + n));
        images.push_back(std::move(image));
        i += 2 + n;
    }
    return images;
}

OtherProgram::OtherProgram()
    : program_(std::make_unique<unixside::Background>(std::vector<std::string>{
          "xmessage", "-title", kOtherTitle, "-geometry", "700x500+290+262", kOtherTitle}))
{
    if (!program_->Started()) return;
    shown_ = ui::PumpUntil(
        [] {
            return !Clients([](const std::string& props) {
                        return props.find(std::string("WM_NAME(STRING) = \"") + kOtherTitle + "\"") != std::string::npos;
                    }).empty();
        },
        10000);
    if (!shown_) return;
    // It takes the focus, as a program just started does. A window manager may keep the focus
    // where it was (its guard against focus stealing, on a loaded machine): then it is activated
    // as a click on it would.
    const std::vector<ClientWindow> mine = Clients([](const std::string& props) {
        return props.find(std::string("WM_NAME(STRING) = \"") + kOtherTitle + "\"") != std::string::npos;
    });
    if (mine.empty()) return;
    const unsigned long id = mine.front().id;
    auto focused = [id] {
        const std::vector<unsigned long> active = WindowIds(Xprop({"-root", "_NET_ACTIVE_WINDOW"}));
        return !active.empty() && active.front() == id;
    };
    if (!ui::PumpUntil(focused, 3000)) {
        Run({"xdotool", "windowactivate", Hex(id)});
        shown_ = ui::PumpUntil(focused, 10000);
    }
    ui::Pump(500);
}

OtherProgram::~OtherProgram()
{
    if (!program_->Started()) return;
    program_.reset();
    ui::Pump(300);
}

}  // namespace desktop
