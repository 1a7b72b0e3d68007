#include "support/Desktop.h"
#include "support/UiDriver.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

extern char** environ;

namespace desktop {

namespace {

// Runs a Unix program of the test machine to its end; its standard output, when asked for.
int Run(const std::vector<std::string>& args, std::string* output = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output && pipe2(pipeFds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (output && pipeFds[0] >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<std::size_t>(n));
        close(pipeFds[0]);
    }
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
        const std::string props = Xprop({"-id", Hex(id), "_NET_WM_PID", "_NET_WM_STATE", "WM_NAME"});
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

std::vector<ClientWindow> ClientsOf(long pid)
{
    return Clients([pid](const std::string& props) {
        const std::size_t at = props.find("_NET_WM_PID(CARDINAL) = ");
        return at != std::string::npos && std::strtol(props.c_str() + at + 24, nullptr, 10) == pid;
    });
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

void Keys(const std::string& keys, int pumpMs)
{
    Run({"xdotool", "key", keys});
    ui::Pump(pumpMs);
}

std::vector<ClientWindow> OwnClients() { return ClientsOf(getpid()); }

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

OtherProgram::OtherProgram()
{
    const char* argv[] = {"xmessage", "-title", kOtherTitle, "-geometry", "700x500+290+262", kOtherTitle, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0) return;
    shown_ = ui::PumpUntil(
        [] {
            return !Clients([](const std::string& props) {
                        return props.find(std::string("WM_NAME(STRING) = \"") + kOtherTitle + "\"") != std::string::npos;
                    }).empty();
        },
        10000);
    ui::Pump(500);
}

OtherProgram::~OtherProgram()
{
    if (pid_ < 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    ui::Pump(300);
}

}  // namespace desktop
