// The Windows program as a Windows user gets it: the zip, and the exe in it read as Windows reads
// it (its headers and import table, its version resource through version.dll, its manifest
// through an activation context).
#include "support/gtest.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "platform/system/Handles.h"
#include "support/Settings.h"
#include "support/TestEnv.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The folder the zip was made from and the zip itself, as Windows paths.
std::string PackageDir() { return testenv::ToWinePath(Env("QZ_PACKAGE_DIR")); }
std::string PackageZip() { return testenv::ToWinePath(Env("QZ_PACKAGE_ZIP")); }
std::string PackagedExe() { return PackageDir() + "\\ProjetoZelbrik.exe"; }

Bytes ReadWholeFile(const std::string& path)
{
    UniqueKernelHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return {};
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return {};
    Bytes bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return {};
    return bytes;
}

std::uint32_t Crc32(const Bytes& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

template <class T>
T At(const Bytes& b, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= b.size()) std::memcpy(&value, b.data() + offset, sizeof(T));
    return value;
}

struct ZipEntry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

// The entries of a zip's central directory, found from its end record.
std::vector<ZipEntry> ZipEntries(const Bytes& zip)
{
    std::vector<ZipEntry> entries;
    if (zip.size() < 22) return entries;
    std::size_t end = zip.size() - 22;
    while (end > 0 && At<std::uint32_t>(zip, end) != 0x06054b50u) --end;
    if (At<std::uint32_t>(zip, end) != 0x06054b50u) return entries;
    const int count = At<std::uint16_t>(zip, end + 10);
    std::size_t at = At<std::uint32_t>(zip, end + 16);
    for (int i = 0; i < count && At<std::uint32_t>(zip, at) == 0x02014b50u; ++i) {
        const std::size_t nameLength = At<std::uint16_t>(zip, at + 28);
        const std::size_t extra = At<std::uint16_t>(zip, at + 30), comment = At<std::uint16_t>(zip, at + 32);
        if (at + 46 + nameLength > zip.size()) break;
        entries.push_back({std::string(zip.begin() + at + 46, zip.begin() + at + 46 + nameLength),
                           At<std::uint32_t>(zip, at + 16), At<std::uint32_t>(zip, at + 24)});
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

TEST(WindowsZip, HoldsTheProgramAndItsTextAndNothingElse)
{
    const std::vector<ZipEntry> entries = ZipEntries(ReadWholeFile(PackageZip()));
    ASSERT_EQ(2u, entries.size()) << PackageZip();
    EXPECT_EQ("ProjetoZelbrik.exe", entries[0].name);
    EXPECT_EQ("README.txt", entries[1].name);
    // The files the zip was made from are the ones the other tests here look at.
    for (const ZipEntry& e : entries) {
        const Bytes staged = ReadWholeFile(PackageDir() + "\\" + e.name);
        ASSERT_FALSE(staged.empty()) << e.name;
        EXPECT_EQ(staged.size(), e.size) << e.name;
        EXPECT_EQ(Crc32(staged), e.crc) << e.name;
    }
}

TEST(WindowsZip, TextSaysWhatTheProgramChangesAndHowToUndoIt)
{
    const Bytes bytes = ReadWholeFile(PackageDir() + "\\README.txt");
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(text.empty());
    // Windows line ends throughout, for Notepad.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare line feed at byte " << i;
    std::vector<std::string> parts = {"Quarvine Zelbrik! 1.1a", "administrator", "Partly optimized",
                                      "How to undo it", "original-settings.reg", "reg import"};
    // Every key a tweak opens, every value it writes and every subkey it deletes.
    for (const settings::Procedure* p : settings::Tweaks()) {
        parts.push_back(settings::RootedKey(*p));
        for (const settings::Setting& v : p->values) parts.push_back(v.name);
        for (const char* k : p->deletedSubkeys) parts.push_back(k);
    }
    for (const std::string& part : parts) EXPECT_NE(std::string::npos, text.find(part)) << part;
    EXPECT_EQ(std::string::npos, text.find('@')) << "a placeholder left in the text";
}

// The text tells administrators the command line: every switch, every exit code, and the lines
// for a start-up script, Ansible and PsExec with whose profile and copy each one uses.
TEST(WindowsZip, TextTellsAdministratorsTheCommandLine)
{
    const Bytes bytes = ReadWholeFile(PackageDir() + "\\README.txt");
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(text.empty());
    for (const char* part : {"/optimize", "/defrag", "/prefetch", "/cache", "/boot", "/restore", "/restore-originals",
                             "/quiet", "/?", "  0  done", "  1  an error", "  2  a wrong command line",
                             "  3  partly done", "  4  partly done", "  5  stopped",
                             "ProjetoZelbrik.exe\" /optimize /quiet", "ansible.windows.win_command:", "zelbrik.rc",
                             "psexec \\\\pc01 -s -c ProjetoZelbrik.exe /optimize /quiet", "as SYSTEM",
                             "config\\systemprofile", "HKEY_USERS\\S-1-5-18"})
        EXPECT_NE(std::string::npos, text.find(part)) << part;
}

// Each zip says first which Windows it is for, and names the other zip for the rest.
TEST(WindowsZip, NamesTheWindowsItIsForAndTheOtherZip)
{
    const bool is32 = sizeof(void*) == 4;  // the test program is built as the program is
    const std::string zip = PackageZip();
    EXPECT_NE(std::string::npos, zip.find(is32 ? "QuarvineZelbrik-1.1a-win32.zip" : "QuarvineZelbrik-1.1a-win64.zip"))
        << zip;
    const Bytes bytes = ReadWholeFile(PackageDir() + "\\README.txt");
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("\r\n");
    ASSERT_NE(std::string::npos, end) << "no first line";
    const std::string title = text.substr(0, end);
    EXPECT_EQ(is32 ? "Quarvine Zelbrik! 1.1a for Windows (32-bit, Windows XP SP2 and later)"
                   : "Quarvine Zelbrik! 1.1a for Windows (64-bit, Windows 7 to 11)",
              title);
    const std::size_t underline = title.size() + 2;
    EXPECT_EQ(std::string(title.size(), '=') + "\r\n", text.substr(std::min(underline, text.size()), title.size() + 2))
        << "underline";
    const std::vector<const char*> parts =
        is32 ? std::vector<const char*>{"Windows XP with Service Pack 2", "every 32-bit Windows", "on ARM",
                                        "QuarvineZelbrik-1.1a-win64.zip", "Documents and Settings"}
             : std::vector<const char*>{"64-bit (x64) Windows 7", "Windows XP", "Windows on ARM",
                                        "QuarvineZelbrik-1.1a-win32.zip", "AppData\\Roaming"};
    for (const char* part : parts) EXPECT_NE(std::string::npos, text.find(part)) << part;
}

// The rights as the manifest asks for them (highestAvailable): the prompt is an administrator's
// only, and a standard user is not told to expect one. Windows on ARM runs the 32-bit exe, on 10
// and 11 alike, as README.md says too (scripts/check-readme.sh compares the words).
TEST(WindowsZip, TellsTheRightsAndTheArmWindowsAsTheyAre)
{
    const bool is32 = sizeof(void*) == 4;
    const Bytes bytes = ReadWholeFile(PackageDir() + "\\README.txt");
    std::string text(bytes.begin(), bytes.end());
    for (std::size_t i; (i = text.find("\r\n")) != std::string::npos;) text.replace(i, 2, " ");
    for (std::size_t i; (i = text.find("  ")) != std::string::npos;) text.replace(i, 2, " ");
    for (const char* part : {"highest rights its user has", "a standard user no prompt"})
        EXPECT_NE(std::string::npos, text.find(part)) << part;
    EXPECT_EQ(std::string::npos, text.find("Windows asks for administrator rights when it starts"));
    EXPECT_EQ(std::string::npos, text.find("It needs administrator rights (Windows Vista and later ask"));
    if (is32) {
        EXPECT_NE(std::string::npos, text.find("Windows 10 and 11 on ARM"));
    }
}

// The parts of a PE file the tests read: headers (PE32 or PE32+), sections, strings by RVA, and
// the import and delay-import tables.
class PeFile {
public:
    explicit PeFile(Bytes bytes) : b_(std::move(bytes))
    {
        if (At<std::uint16_t>(b_, 0) != IMAGE_DOS_SIGNATURE) return;
        nt_ = At<std::uint32_t>(b_, offsetof(IMAGE_DOS_HEADER, e_lfanew));
        if (At<std::uint32_t>(b_, nt_) != IMAGE_NT_SIGNATURE) nt_ = 0;
    }
    bool Valid() const { return nt_ != 0; }
    IMAGE_FILE_HEADER File() const { return At<IMAGE_FILE_HEADER>(b_, nt_ + 4); }
    std::uint16_t OptionalMagic() const { return At<std::uint16_t>(b_, OptionalAt()); }
    bool Is64() const { return OptionalMagic() == IMAGE_NT_OPTIONAL_HDR64_MAGIC; }
    // A field that both layouts of the optional header have, from the layout the file carries.
    template <class Field>
    auto FromOptional(Field field) const
    {
        return Is64() ? field(At<IMAGE_OPTIONAL_HEADER64>(b_, OptionalAt()))
                      : field(At<IMAGE_OPTIONAL_HEADER32>(b_, OptionalAt()));
    }
    IMAGE_DATA_DIRECTORY Directory(int index) const
    {
        return FromOptional([index](const auto& h) { return h.DataDirectory[index]; });
    }
    std::vector<IMAGE_SECTION_HEADER> Sections() const
    {
        std::vector<IMAGE_SECTION_HEADER> s;
        const std::size_t first = OptionalAt() + File().SizeOfOptionalHeader;
        for (int i = 0; i < File().NumberOfSections; ++i)
            s.push_back(At<IMAGE_SECTION_HEADER>(b_, first + i * sizeof(IMAGE_SECTION_HEADER)));
        return s;
    }
    // The file offset of an RVA, or 0 when no section holds it.
    std::size_t Offset(DWORD rva) const
    {
        for (const IMAGE_SECTION_HEADER& s : Sections())
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        return 0;
    }
    std::string StringAt(DWORD rva) const
    {
        std::string s;
        for (std::size_t at = Offset(rva); at && at < b_.size() && b_[at]; ++at) s += char(b_[at]);
        return s;
    }

    // One imported function: its DLL in lower case, its name (or "#ordinal"), and whether it comes
    // through the delay-import table.
    struct Import {
        std::string dll, function;
        bool delayed = false;
        auto operator<=>(const Import&) const = default;
    };
    // Everything the import table and the delay-import table name.
    std::set<Import> Imports() const
    {
        std::set<Import> all;
        const IMAGE_DATA_DIRECTORY dir = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        for (std::size_t at = Offset(dir.VirtualAddress); at && at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= b_.size();
             at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto d = At<IMAGE_IMPORT_DESCRIPTOR>(b_, at);
            if (d.Name == 0) break;
            AddFunctions(all, Lower(StringAt(d.Name)), d.OriginalFirstThunk ? d.OriginalFirstThunk : d.FirstThunk,
                         false);
        }
        for (const std::size_t at : DelayDescriptors())
            AddFunctions(all, Lower(StringAt(At<DWORD>(b_, at + 4))), At<DWORD>(b_, at + 16), true);
        return all;
    }
    // The delay-loaded functions whose address-table entry does not start at code of the exe
    // (the stub that loads the DLL at the first call): such a call would jump anywhere.
    std::vector<std::string> DelayedWithoutStub() const
    {
        std::vector<std::string> bad;
        const ULONGLONG base = FromOptional([](const auto& h) { return ULONGLONG(h.ImageBase); });
        const std::size_t size = Is64() ? 8 : 4;
        const std::vector<IMAGE_SECTION_HEADER> sections = Sections();
        for (const std::size_t at : DelayDescriptors()) {
            std::size_t name = Offset(At<DWORD>(b_, at + 16)), slot = Offset(At<DWORD>(b_, at + 12));
            for (; name && slot && name + size <= b_.size(); name += size, slot += size) {
                const ULONGLONG entry = Is64() ? At<ULONGLONG>(b_, name) : At<DWORD>(b_, name);
                if (entry == 0) break;
                const ULONGLONG target = Is64() ? At<ULONGLONG>(b_, slot) : At<DWORD>(b_, slot);
                const bool inCode =
                    target > base && std::any_of(sections.begin(), sections.end(), [&](const IMAGE_SECTION_HEADER& s) {
                        const ULONGLONG rva = target - base;
                        return (s.Characteristics & IMAGE_SCN_MEM_EXECUTE) && rva >= s.VirtualAddress &&
                               rva < s.VirtualAddress + s.Misc.VirtualSize;
                    });
                if (!inCode) bad.push_back(StringAt(DWORD(entry) + 2));
            }
        }
        return bad;
    }
    std::set<std::string> ImportedDlls() const
    {
        std::set<std::string> dlls;
        for (const Import& i : Imports())
            if (!i.delayed) dlls.insert(i.dll);
        return dlls;
    }
    bool Contains(const std::string& text) const
    {
        return std::search(b_.begin(), b_.end(), text.begin(), text.end()) != b_.end();
    }

    // A section's name; a long one ("/n") read from the string table where the linker put it.
    std::string SectionName(const IMAGE_SECTION_HEADER& s) const
    {
        std::string name(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8));
        if (name.size() < 2 || name[0] != '/') return name;
        const std::size_t strings = File().PointerToSymbolTable + std::size_t(File().NumberOfSymbols) * 18;
        std::string full;
        for (std::size_t at = strings + std::strtoul(name.c_str() + 1, nullptr, 10);
             File().PointerToSymbolTable && at < b_.size() && b_[at]; ++at)
            full += char(b_[at]);
        return full.empty() ? name : full;
    }

private:
    std::size_t OptionalAt() const { return nt_ + 4 + sizeof(IMAGE_FILE_HEADER); }
    bool Printable(const std::string& s) const
    {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 127; });
    }
    // The delay-import descriptors (eight DWORDs: attributes, then RVAs of the DLL's name, its
    // module handle, its address and name tables, ...). GNU ld leaves the delay-import directory
    // empty (the delay-load helper is handed its descriptor, Windows never looks), so they are
    // found by their shape: the RVA form, a DLL's name, and a name table of named functions.
    std::vector<std::size_t> DelayDescriptors() const
    {
        std::vector<std::size_t> found;
        const std::size_t thunk = Is64() ? 8 : 4;
        for (const IMAGE_SECTION_HEADER& s : Sections())
            for (std::size_t at = s.PointerToRawData; at + 32 <= s.PointerToRawData + s.SizeOfRawData && at + 32 <= b_.size();
                 at += 4) {
                if (At<DWORD>(b_, at) != 1 || At<DWORD>(b_, at + 28) != 0) continue;
                const DWORD name = At<DWORD>(b_, at + 4), handle = At<DWORD>(b_, at + 8),
                            iat = At<DWORD>(b_, at + 12), names = At<DWORD>(b_, at + 16);
                if (!Offset(name) || !Offset(handle) || !Offset(iat) || !Offset(names)) continue;
                const std::string dll = Lower(StringAt(name));
                if (!Printable(dll) || dll.size() < 5 || dll.compare(dll.size() - 4, 4, ".dll") != 0) continue;
                const std::size_t first = Offset(names);
                const ULONGLONG entry = thunk == 8 ? At<ULONGLONG>(b_, first) : At<DWORD>(b_, first);
                if (entry == 0 || entry >> 31 || !Printable(StringAt(DWORD(entry) + 2))) continue;
                found.push_back(at);
            }
        return found;
    }
    static std::string Lower(std::string s)
    {
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return char(std::tolower(c)); });
        return s;
    }
    // The functions of one DLL from its table of names: 32- or 64-bit entries, the top bit for
    // an import by ordinal, otherwise the RVA of a hint and a name.
    void AddFunctions(std::set<Import>& all, const std::string& dll, DWORD table, bool delayed) const
    {
        const std::size_t size = Is64() ? 8 : 4;
        for (std::size_t at = Offset(table); at && at + size <= b_.size(); at += size) {
            const ULONGLONG entry = Is64() ? At<ULONGLONG>(b_, at) : At<DWORD>(b_, at);
            if (entry == 0) break;
            const bool byOrdinal = Is64() ? (entry >> 63) != 0 : (entry >> 31) != 0;
            all.insert({dll, byOrdinal ? "#" + std::to_string(entry & 0xFFFF) : StringAt(DWORD(entry) + 2), delayed});
        }
    }

    Bytes b_;
    std::size_t nt_ = 0;
};

// What each Windows build's exe is: its machine, header layout, the Windows it is for, and the
// name its import list uses for it.
struct BuildTarget {
    const char* name;
    WORD machine;
    WORD magic;
    int subsystem;            // major * 100 + minor: the oldest Windows whose loader takes it
    const char* oldestWindows;  // as the import list names it
};
const BuildTarget& ThisBuild()
{
    static const BuildTarget win32{"win32", IMAGE_FILE_MACHINE_I386, IMAGE_NT_OPTIONAL_HDR32_MAGIC, 501, "xp-sp2"};
    static const BuildTarget win64{"win64", IMAGE_FILE_MACHINE_AMD64, IMAGE_NT_OPTIONAL_HDR64_MAGIC, 601, "7"};
    // The test program is built as the program is.
    return sizeof(void*) == 4 ? win32 : win64;
}

TEST(WindowsExe, IsAStrippedGuiExeForTheWindowsItIsFor)
{
    const BuildTarget& target = ThisBuild();
    const PeFile pe(ReadWholeFile(PackagedExe()));
    ASSERT_TRUE(pe.Valid()) << PackagedExe();
    EXPECT_EQ(target.machine, pe.File().Machine);
    ASSERT_EQ(target.magic, pe.OptionalMagic()) << (pe.Is64() ? "PE32+" : "PE32") << " in the " << target.name
                                                << " build";
    EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, pe.FromOptional([](const auto& h) { return h.Subsystem; }));
    // Windows refuses an exe that asks for a newer subsystem than its own (XP is 5.1, 7 is 6.1);
    // the 32-bit exe names XP's exactly (the linker's default, 4.0 and 5.2, is not XP's).
    const int subsystem =
        pe.FromOptional([](const auto& h) { return h.MajorSubsystemVersion * 100 + h.MinorSubsystemVersion; });
    const int os = pe.FromOptional(
        [](const auto& h) { return h.MajorOperatingSystemVersion * 100 + h.MinorOperatingSystemVersion; });
    EXPECT_LE(subsystem, target.subsystem);
    EXPECT_LE(os, target.subsystem);
    if (!pe.Is64()) {
        EXPECT_EQ(501, subsystem);
        EXPECT_EQ(501, os);
    }
    // Address-space randomisation, no execution from data, and no terminal-server shims; a
    // 64-bit exe takes addresses from the whole of its space (a 32-bit one has no such choice).
    const WORD flags = pe.FromOptional([](const auto& h) { return h.DllCharacteristics; });
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE);
    EXPECT_EQ(pe.Is64(), (flags & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA) != 0);
    // No debug information. (A long name is allowed when it names no debug section: the 32-bit
    // exe's unwind tables are .eh_frame, one letter too long for a section header.)
    for (const IMAGE_SECTION_HEADER& s : pe.Sections()) {
        const std::string name = pe.SectionName(s);
        EXPECT_NE(0u, name.rfind(".debug", 0)) << "debug section " << name;
        EXPECT_NE('/', name[0]) << "a long section name whose name is not there: " << name;
        EXPECT_TRUE(name.size() <= 8 || name == ".eh_frame") << "a long section name: " << name;
    }
}

TEST(WindowsExe, ImportsSystemDllsOnlyWithShell32DelayLoaded)
{
    const PeFile pe(ReadWholeFile(PackagedExe()));
    ASSERT_TRUE(pe.Valid());
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll",   "gdi32.dll", "comctl32.dll",
                                           "uxtheme.dll",  "advapi32.dll", "msvcrt.dll"};
    const std::set<std::string> imported = pe.ImportedDlls();
    ASSERT_FALSE(imported.empty());
    for (const std::string& dll : imported) EXPECT_EQ(1u, allowed.count(dll)) << dll << " imported";
    for (const char* needed : {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "advapi32.dll"})
        EXPECT_EQ(1u, imported.count(needed)) << needed << " not imported";
    // COM only for screen readers: ole32, oleaut32 and oleacc delay-loaded, never at start; no
    // windowscodecs at all.
    for (const PeFile::Import& i : pe.Imports()) {
        EXPECT_NE("windowscodecs.dll", i.dll);
        if (i.dll == "ole32.dll" || i.dll == "oleaut32.dll" || i.dll == "oleacc.dll") {
            EXPECT_TRUE(i.delayed) << i.dll << " " << i.function << " imported at start";
        }
    }
    for (const char* com : {"ole32.dll", "oleaut32.dll", "oleacc.dll"}) EXPECT_EQ(0u, imported.count(com)) << com;
    // shell32 is delay-loaded: named in the delay-import data, absent from the import table.
    EXPECT_EQ(0u, imported.count("shell32.dll"));
    EXPECT_EQ(1u, pe.Imports().count({"shell32.dll", "ShellExecuteA", true}));
    EXPECT_EQ(1u, pe.Imports().count({"shell32.dll", "SHGetFolderPathW", true}));
    EXPECT_THAT(pe.DelayedWithoutStub(), ::testing::IsEmpty()) << "delay-loaded functions without their stub";
}

// The import list kept in the repository (packaging/windows/imports.txt).
struct ListedImport {
    PeFile::Import import;
    std::string oldestWindows;
    std::set<std::string> builds;
};

// The Windows versions the list may name, oldest first.
int WindowsRank(const std::string& name)
{
    static const std::vector<std::string> order = {"2000", "xp", "xp-sp2", "vista", "7", "8", "10"};
    const auto at = std::find(order.begin(), order.end(), name);
    return at == order.end() ? -1 : int(at - order.begin());
}

std::vector<ListedImport> ReadImportList(std::vector<std::string>& errors)
{
    const std::string path = testenv::ToWinePath(testenv::SourceDir() + "/packaging/windows/imports.txt");
    const Bytes bytes = ReadWholeFile(path);
    if (bytes.empty()) errors.push_back("cannot read " + path);
    std::vector<ListedImport> list;
    std::string line;
    int number = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n') {
            line += char(bytes[i]);
            continue;
        }
        ++number;
        std::vector<std::string> words;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t from = line.find_first_not_of(" \t\r", at);
            if (from == std::string::npos) break;
            const std::size_t to = std::min(line.find_first_of(" \t\r", from), line.size());
            words.push_back(line.substr(from, to - from));
            at = to;
        }
        line.clear();
        if (words.empty() || words[0][0] == '#') continue;
        ListedImport entry;
        if (words.size() == 4) {
            entry.import.dll = words[0];
            entry.import.function = words[1];
            entry.oldestWindows = words[2];
            for (std::size_t at = 0; at <= words[3].size();) {
                const std::size_t comma = std::min(words[3].find(',', at), words[3].size());
                const std::string tag = words[3].substr(at, comma - at);
                if (tag == "delayed") entry.import.delayed = true;
                else entry.builds.insert(tag);
                at = comma + 1;
            }
        }
        const bool knownBuilds = !entry.builds.empty() && std::all_of(entry.builds.begin(), entry.builds.end(),
                                                                      [](const std::string& b) {
                                                                          return b == "win32" || b == "win64";
                                                                      });
        if (words.size() != 4 || WindowsRank(entry.oldestWindows) < 0 || !knownBuilds)
            errors.push_back("line " + std::to_string(number) + " is not <dll> <function> <oldest Windows> <builds>");
        else
            list.push_back(entry);
    }
    return list;
}

TEST(WindowsExe, ImportsExactlyWhatTheImportListSaysAndNothingNewerThanItsWindows)
{
    const BuildTarget& target = ThisBuild();
    std::vector<std::string> errors;
    const std::vector<ListedImport> list = ReadImportList(errors);
    for (const std::string& e : errors) ADD_FAILURE() << "packaging/windows/imports.txt: " << e;
    ASSERT_TRUE(errors.empty());

    const PeFile pe(ReadWholeFile(PackagedExe()));
    ASSERT_TRUE(pe.Valid());
    const std::set<PeFile::Import> imported = pe.Imports();
    ASSERT_GT(imported.size(), 20u);
    std::set<PeFile::Import> listed;
    for (const ListedImport& entry : list) {
        if (!entry.builds.count(target.name)) continue;
        listed.insert(entry.import);
        EXPECT_LE(WindowsRank(entry.oldestWindows), WindowsRank(target.oldestWindows))
            << entry.import.dll << " " << entry.import.function << " needs Windows " << entry.oldestWindows
            << ", newer than the " << target.name << " build's Windows " << target.oldestWindows;
    }
    for (const PeFile::Import& i : imported)
        EXPECT_EQ(1u, listed.count(i)) << "a new import: " << i.dll << " " << i.function
                                       << (i.delayed ? " (delayed)" : "") << " in the " << target.name
                                       << " exe: add it to packaging/windows/imports.txt with the oldest Windows "
                                          "that has it";
    for (const PeFile::Import& i : listed)
        EXPECT_EQ(1u, imported.count(i)) << "listed but not imported by the " << target.name << " exe: " << i.dll
                                         << " " << i.function << (i.delayed ? " (delayed)" : "");
}

std::string VersionString(const std::vector<std::uint8_t>& block, const std::string& name)
{
    void* value = nullptr;
    UINT length = 0;
    const WideText key = Widen("\\StringFileInfo\\040904b0\\" + name);
    if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) return "(none)";
    return Narrow(static_cast<const wchar_t*>(value), int(length) - 1);
}

TEST(WindowsExe, CarriesTheProductsVersionForTheFilesProperties)
{
    const WideText path = Widen(PackagedExe());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
    EXPECT_EQ(VS_FFI_SIGNATURE, fixed->dwSignature);
    EXPECT_EQ(MAKELONG(1, 1), fixed->dwFileVersionMS) << "1.1";
    EXPECT_EQ(MAKELONG(1, 1), fixed->dwProductVersionMS) << "1.1";
    EXPECT_EQ(DWORD(VFT_APP), fixed->dwFileType);
    EXPECT_EQ(DWORD(VOS_NT_WINDOWS32), fixed->dwFileOS);

    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(MAKELONG(0x0409, 1200), translation[0]) << "US English, Unicode";

    EXPECT_EQ("Quarvine Zelbrik!", VersionString(block, "ProductName"));
    EXPECT_EQ("1.1a", VersionString(block, "ProductVersion"));
    EXPECT_EQ("1.1a", VersionString(block, "FileVersion"));
    EXPECT_EQ("ProjetoZelbrik.exe", VersionString(block, "OriginalFilename"));
    EXPECT_THAT(VersionString(block, "FileDescription"), ::testing::StartsWith("Quarvine Zelbrik! "));
    EXPECT_EQ("Quarvine Software", VersionString(block, "CompanyName"));
}

// The activation context Windows makes from the manifest at start, released on every path.
class ManifestContext {
public:
    explicit ManifestContext(const WideText& exe)
    {
        ACTCTXW ctx{};
        ctx.cbSize = sizeof ctx;
        ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.lpSource = exe.c_str();
        ctx.lpResourceName = MAKEINTRESOURCEW(1);  // CREATEPROCESS_MANIFEST_RESOURCE_ID
        h_ = CreateActCtxW(&ctx);
    }
    ~ManifestContext()
    {
        if (h_ != INVALID_HANDLE_VALUE) ReleaseActCtx(h_);
    }
    ManifestContext(const ManifestContext&) = delete;
    ManifestContext& operator=(const ManifestContext&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

std::string GuidText(const GUID& g)
{
    wchar_t text[64];
    const int n = StringFromGUID2(g, text, 64);
    return n > 0 ? Narrow(text, n - 1) : "";
}

struct CompatibilityElement {
    GUID id;
    DWORD type;
};

// The manifest's compatibility entries. Windows 10 (and Wine) add a 64-bit MaxVersionTested to
// each element, which MinGW's header does not know: the size written tells which layout it is.
std::vector<CompatibilityElement> CompatibilityElements(HANDLE context)
{
    std::vector<std::uint8_t> buffer(4096);
    SIZE_T written = 0;
    if (!QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer.data(), buffer.size(),
                      &written))
        return {};
    const DWORD count = At<DWORD>(buffer, 0);
    constexpr std::size_t kShort = sizeof(GUID) + sizeof(DWORD), kLong = kShort + 4 + sizeof(ULONGLONG);
    const bool longLayout = count > 0 && written >= 8 + count * kLong;
    const std::size_t first = longLayout ? 8 : 4, size = longLayout ? kLong : kShort;
    std::vector<CompatibilityElement> elements;
    for (DWORD i = 0; i < count && first + (i + 1) * size <= written; ++i)
        elements.push_back({At<GUID>(buffer, first + i * size), At<DWORD>(buffer, first + i * size + sizeof(GUID))});
    return elements;
}

TEST(WindowsExe, ManifestAsksForElevationSystemDpiAndWindows7To11WithoutVisualStyles)
{
    const WideText exe = Widen(PackagedExe());
    const ManifestContext context(exe);
    ASSERT_NE(INVALID_HANDLE_VALUE, context.get()) << "no manifest Windows can read: " << GetLastError();

    // An administrator gets the prompt the machine-wide keys need; a standard user runs as is.
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext, &runLevel,
                             sizeof runLevel, &written));
    EXPECT_EQ(ACTCTX_RUN_LEVEL_HIGHEST_AVAILABLE, runLevel.RunLevel);
    EXPECT_EQ(0u, runLevel.UiAccess);

    wchar_t dpiAware[32] = L"";
    ASSERT_TRUE(QueryActCtxSettingsW(0, context.get(), nullptr, L"dpiAware", dpiAware, 32, &written));
    EXPECT_EQ("true", Narrow(dpiAware)) << "system DPI awareness";

    std::set<std::string> systems;
    for (const CompatibilityElement& e : CompatibilityElements(context.get()))
        if (e.type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) systems.insert(GuidText(e.id));
    EXPECT_EQ((std::set<std::string>{
                  "{35138B9A-5D96-4FBD-8E2D-A2440225F93A}",  // Windows 7
                  "{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}",  // Windows 8
                  "{1F676C76-80E1-4239-95BB-83D0F6D0DA78}",  // Windows 8.1
                  "{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}",  // Windows 10 and 11
              }),
              systems);

    // The program's own manifest and no assembly it depends on: no common controls 6, whose
    // visual styles would replace the classic controls the program draws.
    ACTIVATION_CONTEXT_DETAILED_INFORMATION detail{};
    ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, ActivationContextDetailedInformation, &detail,
                             sizeof detail, &written) ||
                GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    if (written <= sizeof detail)
        EXPECT_EQ(1u, detail.ulAssemblyCount);
    else {
        std::vector<std::uint8_t> more(written);
        ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, ActivationContextDetailedInformation, more.data(),
                                 more.size(), &written));
        EXPECT_EQ(1u, reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(more.data())->ulAssemblyCount);
    }
    const PeFile pe(ReadWholeFile(PackagedExe()));
    EXPECT_FALSE(pe.Contains("Microsoft.Windows.Common-Controls"));
}

}  // namespace
