#pragma once
// The copy of the original settings as a test sees it from outside: where it is (asked of the
// shell's known-folder function, not through the program's own lookup), its bytes, the prefix's
// regedit run on it, and the registry compared byte for byte through the wide functions with
// names exactly as stored.
#include "platform/system/Handles.h"
#include <shlobj.h>
#include <knownfolders.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include "support/ExpectedSettings.h"
#include "support/TestEnv.h"
#include "support/RegistrySeam.h"
#include "support/WideRegistry.h"
#include "support/UnixSide.h"

namespace copytest {

inline std::string RoamingFolder()
{
    PWSTR path = nullptr;
    std::string s;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) s = Narrow(path);
    CoTaskMemFree(path);
    return s;
}
inline std::string Folder() { return RoamingFolder() + "\\Quarvine Zelbrik"; }
inline std::string Path() { return Folder() + "\\original-settings.reg"; }
using wreg::W;

// Names in a folder (files and folders alike), sorted; empty when it is not there.
inline std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string n = found.cFileName;
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file's bytes; empty when it cannot be read.
inline std::string Bytes(const std::string& path)
{
    std::string bytes;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
    DWORD n = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// UTF-16LE file bytes (after the byte-order mark) as UTF-8, line ends kept.
inline std::string Text(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return "";
    return Narrow(reinterpret_cast<const wchar_t*>(bytes.data() + 2), int((bytes.size() - 2) / 2));
}

// Removes the copy's folder and all in it, or a plain file of the folder's name.
inline void Remove()
{
    const std::string folder = Folder();
    for (const std::string& n : Listing(folder)) {
        const std::string p = folder + "\\" + n;
        if (!DeleteFileA(p.c_str())) RemoveDirectoryA(p.c_str());
    }
    if (!RemoveDirectoryA(folder.c_str())) DeleteFileA(folder.c_str());
    if (Exists(folder)) throw std::runtime_error("cannot remove " + folder);
}

// Runs a program of the prefix (regedit.exe, reg.exe, ...) and waits for it: its exit code, or
// -1 when it did not start or end within the time.
inline int RunWineProgram(const std::string& commandLine, int timeoutMs = 120000)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!testenv::StartProcess(nullptr, commandLine, 0, si, pi)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", commandLine.c_str(),
                     static_cast<unsigned long>(GetLastError()));
        return -1;
    }
    CloseHandle(pi.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, DWORD(timeoutMs)) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else {
        std::fprintf(stderr, "%s did not end within %d ms\n", commandLine.c_str(), timeoutMs);
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hProcess);
    return int(code);
}

// The 64-bit regedit, the one a user double-clicking the copy gets on 64-bit Windows. A 32-bit
// test program under WoW64 would start the 32-bit one, which acts on Wow6432Node: it asks the
// Unix side for Wine's 64-bit loader instead.
inline int RunRegedit(const std::vector<std::string>& args)
{
    if (regtest::NativeView() == 0) {
        std::string cmd = "C:\\windows\\regedit.exe";
        for (const std::string& a : args) cmd += a[0] == '/' ? " " + a : " \"" + a + "\"";
        return RunWineProgram(cmd);
    }
    std::vector<std::string> unix = {
        "sh", "-c", "exec \"$(command -v wine64 || echo /usr/lib/wine/wine64)\" regedit \"$@\"", "sh"};
    unix.insert(unix.end(), args.begin(), args.end());
    return unixside::Run(unix);
}

// `regedit /s file`: imports it as a user would.
inline int Import(const std::string& file) { return RunRegedit({"/s", file}); }
// `regedit /E file key`: regedit's own export of a key.
inline int Export(const std::string& file, const std::string& key) { return RunRegedit({"/E", file, key}); }

// A folder of the prefix's own for files a test makes.
inline std::string WorkFolder()
{
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "qz-copy-test";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// --- The registry, byte for byte ---

// Every key, value, type and byte below root\path, in one comparable text; "absent" when the key
// is not there. Keys are read as themselves: a link shows its SymbolicLinkValue, never its target.
inline std::string Snapshot(HKEY root, const std::string& path)
{
    const std::map<std::string, std::string> keys = wreg::Snapshot(root, path);
    if (keys.empty()) return path + ": absent\n";
    std::string out;
    for (const auto& [key, values] : keys) out += "[" + key + "]\n" + values;
    return out;
}

// --- What the run changes, as a test plants and checks it ---

using expectedsettings::Expected;

inline bool IsTweak(const Expected& p) { return std::string(p.name).rfind("Restore", 0) != 0; }

// The state of everything a run can change: for each tweak's key, everything in and below it. A
// key that is absent and one that is there and empty read the same: the copy never deletes a key
// the program made (an empty key left behind is harmless, another program's data in it is not).
inline std::string StateOfEverything()
{
    std::string all;
    for (const Expected& p : expectedsettings::Procedures()) {
        if (!IsTweak(p)) continue;
        const std::string path = expectedsettings::KeyPath(p);
        const std::map<std::string, std::string> keys = wreg::Snapshot(p.root, path);
        const bool empty = keys.empty() || (keys.size() == 1 && keys.begin()->second.empty());
        all += std::string(p.rootName) + " " + (empty ? path + ": absent or empty\n" : Snapshot(p.root, path));
    }
    return all;
}

// Runs the seven tweak procedures, as one tick with every box ticked does.
inline void ApplyEveryTweak()
{
    for (const Expected& p : expectedsettings::Procedures())
        if (IsTweak(p)) p.run();
}

inline void Write(HKEY key, const std::u16string& name, DWORD type, const void* data, DWORD size)
{
    wreg::SetValue(key, name, type, data, size);
}

// Values whose data regedit's own export would not give back: it writes them as strings or
// dwords that the import turns into other bytes. The copy writes them in hex.
struct Inexact {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
    std::string ours;      // the copy's line
    std::string regedits;  // how `regedit /E`'s line for it begins
};
inline const std::vector<Inexact>& InexactValues()
{
    static const std::vector<Inexact> all = {
        {u"sz no bytes", REG_SZ, {}, "\"sz no bytes\"=hex(1):", "\"sz no bytes\"=\"\""},
        {u"sz inner zero", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}, "\"sz inner zero\"=hex(1):61,00,00,00,62,00,00,00",
         "\"sz inner zero\"=\"a\""},
        {u"sz two zeros", REG_SZ, {'a', 0, 0, 0, 0, 0}, "\"sz two zeros\"=hex(1):61,00,00,00,00,00",
         "\"sz two zeros\"=\"a\""},
        {u"dword three bytes", REG_DWORD, {1, 2, 3}, "\"dword three bytes\"=hex(4):01,02,03",
         "\"dword three bytes\"=dword:"},
        {u"dword five bytes", REG_DWORD, {1, 2, 3, 4, 5}, "\"dword five bytes\"=hex(4):01,02,03,04,05",
         "\"dword five bytes\"=dword:04030201"},
        // Line breaks have no escape in the format (regedit's "\n" reads as the letter n elsewhere).
        {u"sz breaks", REG_SZ, {'a', 0, '\n', 0, 'b', 0, '\r', 0, 0, 0}, "\"sz breaks\"=hex(1):61,00,0a,00,62,00,0d,00,00,00",
         "\"sz breaks\"=\"a\\n"},
    };
    return all;
}

// A key holding a value of every type, with names and data as odd as the format allows, all of
// them values that regedit's own export gives back exactly. Strings that lack their terminating
// zero, or have an odd byte count, are left out everywhere: Wine's RegSetValueExW, through which
// regedit imports, adds a zero to them whatever the file says.
inline void PlantEveryType(HKEY key)
{
    const char16_t text[] = u"plain text";
    Write(key, u"", REG_SZ, u"the default value", sizeof(u"the default value"));
    Write(key, u"sz", REG_SZ, text, sizeof text);
    Write(key, u"sz escapes", REG_SZ, u"a \"quoted\" C:\\path\\ and\ta tab", sizeof(u"a \"quoted\" C:\\path\\ and\ta tab"));
    Write(key, u"sz empty", REG_SZ, u"", 2);
    Write(key, u"sz non-ASCII", REG_SZ, u"Opções ✓ 日本語 \U0001F600", sizeof(u"Opções ✓ 日本語 \U0001F600"));
    Write(key, u"expand", REG_EXPAND_SZ, u"%SystemRoot%\\x", sizeof(u"%SystemRoot%\\x"));
    Write(key, u"multi", REG_MULTI_SZ, u"one\0two\0\0", sizeof(u"one\0two\0\0") - 2);
    Write(key, u"multi empty", REG_MULTI_SZ, "", 0);
    const DWORD dword = 0xCAFEF00D;
    Write(key, u"dword", REG_DWORD, &dword, 4);
    Write(key, u"dword no bytes", REG_DWORD, &dword, 0);
    Write(key, u"dword big-endian", REG_DWORD_BIG_ENDIAN, "\x01\x02\x03\x04", 4);
    const unsigned long long qword = 0x1122334455667788ull;
    Write(key, u"qword", REG_QWORD, &qword, 8);
    BYTE bytes[300];
    for (int i = 0; i < 300; ++i) bytes[i] = BYTE(i * 37 + 11);
    Write(key, u"binary", REG_BINARY, bytes, sizeof bytes);
    Write(key, u"binary empty", REG_BINARY, bytes, 0);
    Write(key, u"none", REG_NONE, bytes, 5);
    Write(key, u"none empty", REG_NONE, bytes, 0);
    Write(key, u"link value", REG_LINK, u"\\Registry\\Machine\\Software", sizeof(u"\\Registry\\Machine\\Software") - 2);
    Write(key, u"resource list", REG_RESOURCE_LIST, bytes, 24);
    Write(key, u"full resource descriptor", REG_FULL_RESOURCE_DESCRIPTOR, bytes + 3, 20);
    Write(key, u"requirements list", REG_RESOURCE_REQUIREMENTS_LIST, bytes + 7, 33);
    Write(key, u"type 0x1234", 0x1234, bytes, 9);
    Write(key, u"type 0xffffffff", 0xFFFFFFFF, bytes, 2);
    Write(key, u"\"quoted\" name \\ with backslash", REG_SZ, u"q", 4);
    Write(key, u"=[brackets]=", REG_SZ, u"=", 4);
    Write(key, u"@", REG_SZ, u"not the default", sizeof(u"not the default"));
    Write(key, u"Ωμέγα 日本語 ＼SOFTWARE＼x Ā", REG_BINARY, bytes, 90);
    // Binary data after names of every length from 1 to 90: each wraps its lines differently.
    for (int n = 1; n <= 90; ++n)
        Write(key, std::u16string(std::size_t(n), u'w') + u"", REG_BINARY, bytes + n, DWORD(n % 7 == 0 ? 1 : 60 + n));
}

inline void PlantInexact(HKEY key)
{
    for (const Inexact& v : InexactValues()) Write(key, v.name, v.type, v.data.data(), DWORD(v.data.size()));
}

// Subkeys whose names test the key lines: brackets, spaces, a leading minus, non-ASCII, a
// fullwidth backslash, nested levels and an empty key.
inline void PlantOddSubkeys(HKEY key)
{
    const char16_t* names[] = {u"a]b[c", u"x] ;y", u" spaced ", u"[-x]", u"end]", u"日本語", u"＼SOFTWARE＼Victim", u"Ā",
                               u"Empty"};
    for (const char16_t* n : names) {
        wreg::Key sub = wreg::Create(key, n);
        if (std::u16string(n) != u"Empty") wreg::SetDword(sub.get(), u"v", 1);
        wreg::Key inner = wreg::Create(sub.get(), u"inner ✓");
        wreg::SetString(inner.get(), u"", u"deeper");
    }
}

// A chain of keys `depth` levels below key.
inline void PlantChain(HKEY key, int depth)
{
    wreg::Key level = wreg::Create(key, u"chain");
    for (int d = 0; d < depth; ++d) {
        wreg::SetDword(level.get(), u"level", DWORD(d));
        level = wreg::Create(level.get(), d % 3 ? u"c" : u"ç");
    }
}

// Originals that no run writes: other types, absent values in present keys, absent keys at
// several levels, a NameSpace subtree of every type and odd names, the other subkey absent.
inline void PlantOddOriginals()
{
    using namespace expectedsettings;
    for (const Expected& p : Procedures())
        if (IsTweak(p)) regtest::DeleteTree(p.root, KeyPath(p));
    const std::string boot = "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction";
    regtest::WriteValue(HKEY_LOCAL_MACHINE, boot, "OptimizeComplete", {REG_BINARY, {1, 2, 3}});  // "Enable" absent
    const std::string prefetch =
        "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";
    regtest::WriteValue(HKEY_LOCAL_MACHINE, prefetch, "EnableSuperfetch", {REG_QWORD, {9, 8, 7, 6, 5, 4, 3, 2}});
    regtest::WriteValue(HKEY_LOCAL_MACHINE, prefetch, "EnablePrefetcher", {REG_DWORD, regtest::Dword(2)});
    regtest::WriteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\stisvc", "Start",
                        {REG_SZ, regtest::Sz("3")});
    // Policies\Explorer there without NoSaveSettings; Explorer\Advanced absent altogether.
    regtest::CreateKey(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    regtest::WriteValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                        "Other", {REG_DWORD, regtest::Dword(7)});
    regtest::WriteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsMftZoneReservation",
                        {REG_DWORD, {2, 0, 0}});

    wreg::Key nameSpace = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace);
    wreg::Create(nameSpace.get(), u"{Kept}");
    wreg::Key guid = wreg::Create(nameSpace.get(), W(kGuid1));
    PlantEveryType(guid.get());
    PlantInexact(guid.get());
    PlantOddSubkeys(guid.get());
    PlantChain(guid.get(), 40);
}

}  // namespace copytest
