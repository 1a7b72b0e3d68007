#include "engine/OriginalsFile.h"

#include "platform/system/AppDataFolder.h"
#include "platform/system/RegFileFormat.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/Text.h"
#include "platform/system/WriteOnceFile.h"

namespace {

constexpr char16_t kFolder[] = u"Quarvine Zelbrik";
constexpr char16_t kFileName[] = u"original-settings.reg";
constexpr std::u16string_view kLeftInPlace = u" Left in place, not saved: ";
constexpr std::u16string_view kWholeCopy = u" The whole copy of the original settings, ";
constexpr std::u16string_view kWholeCopyEnd = u" bytes.";
// The file's size in a fixed number of digits, so that the line's own length is known before it.
constexpr std::size_t kSizeDigits = 20;
// A run reads no more of the file than this, from its end.
constexpr std::size_t kTailBytes = 4096;

std::u16string Digits(unsigned long long n)
{
    std::u16string digits(kSizeDigits, u'0');
    for (std::size_t i = kSizeDigits; i-- > 0 && n;) {
        digits[i] = char16_t(u'0' + n % 10);
        n /= 10;
    }
    return digits;
}

std::u16string WholeCopyLine(unsigned long long size)
{
    std::u16string line;
    regfile::AppendComment(line, std::u16string(kWholeCopy) + Digits(size) + std::u16string(kWholeCopyEnd));
    regfile::AppendEnd(line);
    return line;
}

}  // namespace

std::u16string OriginalSettingsPath()
{
    const std::u16string appData = RoamingAppDataFolder();
    if (appData.empty()) return {};
    return appData + u"\\" + kFolder + u"\\" + kFileName;
}

std::u16string CopyPath(HKEY root, const std::u16string& path)
{
    return std::u16string(regfile::RootName(root)) + u"\\" + path;
}

std::u16string ClosingLines(std::size_t charsBefore, const std::vector<std::u16string>& leftInPlace)
{
    std::u16string lines;
    for (const std::u16string& left : leftInPlace) regfile::AppendComment(lines, std::u16string(kLeftInPlace) + left);
    // The last line counts the bytes of the whole file, itself included.
    const std::size_t chars = charsBefore + lines.size() + WholeCopyLine(0).size();
    return lines + WholeCopyLine(2 * static_cast<unsigned long long>(chars));
}

bool ReadClosingLines(std::u16string_view tail, unsigned long long size, std::vector<std::u16string>& leftInPlace)
{
    leftInPlace.clear();
    const std::u16string last = WholeCopyLine(size);
    if (!tail.ends_with(last)) return false;
    std::u16string_view rest = tail.substr(0, tail.size() - last.size());  // ends in a line's "\r\n"
    const std::u16string opening = u"\r\n\r\n;" + std::u16string(kLeftInPlace);
    for (;;) {
        const std::size_t at = rest.rfind(opening);
        if (at == std::u16string_view::npos) break;
        const std::u16string_view line = rest.substr(at + opening.size());
        if (!line.ends_with(u"\r\n") || line.substr(0, line.size() - 2).find(u'\n') != std::u16string_view::npos) break;
        leftInPlace.insert(leftInPlace.begin(), std::u16string(line.substr(0, line.size() - 2)));
        rest = rest.substr(0, at + 2);
    }
    return true;
}

bool LooksLikeWholeCopy(const WriteOnceFile& file, std::vector<std::u16string>& leftInPlace)
{
    leftInPlace.clear();
    std::u16string header;
    regfile::AppendHeader(header);
    std::vector<BYTE> head, tail;
    unsigned long long size = 0;
    if (!file.ReadPart(0, header.size() * 2, head, size) || size % 2 != 0 || size > kLargestOriginalsCopy) return false;
    if (regfile::TextOf(head) != header) return false;
    const unsigned long long from = size > kTailBytes ? size - kTailBytes : 0;
    unsigned long long again = 0;
    if (!file.ReadPart(from, kTailBytes, tail, again) || again != size) return false;
    return ReadClosingLines(regfile::TextOf(tail), size, leftInPlace);
}

LSTATUS BehindALink(HKEY root, const std::u16string& path, bool& link)
{
    ApiRegKey followed;
    const LSTATUS rc = OpenPathForReading(root, path, followed);
    link = rc == ERROR_SUCCESS;
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

bool LinkOnTheWay(HKEY root, const std::u16string& path, const std::u16string& name)
{
    // Opened level by level as itself, the subtree is absent, yet the registry's resolution finds it.
    ApiRegKey holder;
    LSTATUS rc = OpenPathNoFollow(root, path, holder);
    if (rc == ERROR_SUCCESS) {
        ApiRegKey own;
        rc = OpenChildForReading(holder.get(), name, own);
    }
    if (rc == ERROR_FILE_NOT_FOUND) {
        bool link = false;
        return BehindALink(root, path + u"\\" + name, link) == ERROR_SUCCESS && link;
    }
    // Any other failure is the deletion's to meet and report.
    return false;
}

bool OriginalsAllowDeleting(HKEY root, const char* catalogued, const char* subtree)
{
    std::u16string path = Utf8ToUtf16(catalogued);
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    const std::u16string name = Utf8ToUtf16(subtree);
    if (LinkOnTheWay(root, path, name)) return false;
    const std::u16string copy = OriginalSettingsPath();
    if (copy.empty()) return true;
    const WriteOnceFile file(copy);
    std::vector<std::u16string> leftInPlace;
    if (!LooksLikeWholeCopy(file, leftInPlace)) return true;
    const std::u16string full = CopyPath(root, path) + u"\\" + name;
    for (const std::u16string& left : leftInPlace)
        if (SameRegistryName(left, full)) return false;
    return true;
}
