// The Windows program as a Windows user gets it: the zip, and the exe in it read as Windows reads
// it (its headers and import table, its version resource through version.dll, its manifest
// through an activation context).
#include "support/gtest.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "platform/Handles.h"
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
    for (const char* part : {"Quarvine Zelbrik! 1.1a", "administrator", "Partly optimized", "How to undo it",
                             "original-settings.reg", "reg import", "BootOptimizeFunction", "PrefetchParameters",
                             "{2227A280-3AEA-1069-A2DE-08002B30309D}", "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}",
                             "stisvc", "NoSaveSettings", "NoNetCrawling", "NtfsMftZoneReservation"})
        EXPECT_NE(std::string::npos, text.find(part)) << part;
    EXPECT_EQ(std::string::npos, text.find('@')) << "a placeholder left in the text";
}

// The parts of a PE file the tests read: headers, sections, and strings by RVA.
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
    std::uint16_t OptionalMagic() const { return At<std::uint16_t>(b_, nt_ + 4 + sizeof(IMAGE_FILE_HEADER)); }
    IMAGE_OPTIONAL_HEADER64 Optional() const
    {
        return At<IMAGE_OPTIONAL_HEADER64>(b_, nt_ + 4 + sizeof(IMAGE_FILE_HEADER));
    }
    std::vector<IMAGE_SECTION_HEADER> Sections() const
    {
        std::vector<IMAGE_SECTION_HEADER> s;
        const std::size_t first = nt_ + 4 + sizeof(IMAGE_FILE_HEADER) + File().SizeOfOptionalHeader;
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
    // The DLLs named in the import table, in lower case.
    std::set<std::string> ImportedDlls() const
    {
        std::set<std::string> dlls;
        const IMAGE_DATA_DIRECTORY dir = Optional().DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        std::size_t at = Offset(dir.VirtualAddress);
        for (; at && at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= b_.size(); at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto d = At<IMAGE_IMPORT_DESCRIPTOR>(b_, at);
            if (d.Name == 0) break;
            std::string name = StringAt(d.Name);
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
            dlls.insert(name);
        }
        return dlls;
    }
    bool Contains(const std::string& text) const
    {
        return std::search(b_.begin(), b_.end(), text.begin(), text.end()) != b_.end();
    }

private:
    Bytes b_;
    std::size_t nt_ = 0;
};

TEST(WindowsExe, IsAStrippedGuiPe32PlusForX86_64ThatWindows7Runs)
{
    const PeFile pe(ReadWholeFile(PackagedExe()));
    ASSERT_TRUE(pe.Valid()) << PackagedExe();
    EXPECT_EQ(IMAGE_FILE_MACHINE_AMD64, pe.File().Machine);
    ASSERT_EQ(IMAGE_NT_OPTIONAL_HDR64_MAGIC, pe.OptionalMagic()) << "not PE32+";
    const IMAGE_OPTIONAL_HEADER64 opt = pe.Optional();
    EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, opt.Subsystem);
    // Windows refuses an exe that asks for a newer subsystem than its own (Windows 7 is 6.1).
    EXPECT_LE(opt.MajorSubsystemVersion * 100 + opt.MinorSubsystemVersion, 601);
    EXPECT_LE(opt.MajorOperatingSystemVersion * 100 + opt.MinorOperatingSystemVersion, 601);
    // Address-space randomisation and no execution from data, as Windows programs are expected to be.
    EXPECT_TRUE(opt.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(opt.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    for (const IMAGE_SECTION_HEADER& s : pe.Sections()) {
        const std::string name(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8));
        EXPECT_NE(0u, name.rfind(".debug", 0)) << "debug section " << name;
        EXPECT_NE('/', name[0]) << "a long section name (debug information): " << name;
    }
}

TEST(WindowsExe, ImportsOnlyDllsThatEveryWindowsSince7Has)
{
    const PeFile pe(ReadWholeFile(PackagedExe()));
    ASSERT_TRUE(pe.Valid());
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll",   "gdi32.dll", "comctl32.dll",
                                           "uxtheme.dll",  "advapi32.dll", "ole32.dll", "msvcrt.dll"};
    const std::set<std::string> imported = pe.ImportedDlls();
    ASSERT_FALSE(imported.empty());
    for (const std::string& dll : imported) EXPECT_EQ(1u, allowed.count(dll)) << dll << " imported";
    for (const char* needed : {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "advapi32.dll"})
        EXPECT_EQ(1u, imported.count(needed)) << needed << " not imported";
    // shell32 is delay-loaded: named in the delay-import data, absent from the import table.
    EXPECT_EQ(0u, imported.count("shell32.dll"));
    EXPECT_TRUE(pe.Contains(std::string("shell32.dll\0", 12)));
    EXPECT_TRUE(pe.Contains(std::string("ShellExecuteA\0", 14)));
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
