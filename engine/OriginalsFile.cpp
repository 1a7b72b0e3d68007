#include "engine/OriginalsFile.h"

#include "platform/system/AppDataFolder.h"
#include "platform/system/RegFileFormat.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/RegistryWalk.h"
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

std::u16string WholeCopyLine(unsigned long long size)
{
    std::u16string line;
    regfile::AppendComment(line,
                           std::u16string(kWholeCopy) + Digits(size, 10, kSizeDigits) + std::u16string(kWholeCopyEnd));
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

std::u16string CopyKeyPath(HKEY root, const std::u16string& path)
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

LSTATUS FindLinkOnTheWay(HKEY root, const std::u16string& path, const std::u16string& name, bool& link)
{
    link = false;
    std::vector<std::u16string> parts;
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = path.find(u'\\', begin);
        if (end == std::u16string::npos) end = path.size();
        if (end > begin) parts.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    parts.push_back(name);
    ApiRegKey at;
    bool aboveIsEmpty = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ApiRegKey next;
        const LSTATUS rc = OpenChildForReading(at ? at.get() : root, parts[i], next);
        // Absent as itself: a link lies above when the registry's own resolution finds it.
        if (rc == ERROR_FILE_NOT_FOUND) return BehindALink(root, path + u"\\" + name, link);
        if (rc != ERROR_SUCCESS) return rc;
        // Opened through a key that holds no subkeys of its own: through a link, which some
        // registries (Wine's) follow for a key opened below its handle.
        if (aboveIsEmpty) {
            link = true;
            return ERROR_SUCCESS;
        }
        at = std::move(next);
        if (i + 1 < parts.size()) {
            TRegKeyInfo info;
            if (const LSTATUS measured = QueryKeyInfo(at.get(), info); measured != ERROR_SUCCESS) return measured;
            aboveIsEmpty = info.subkeys == 0;
        }
    }
    return ERROR_SUCCESS;
}

bool OriginalsAllowDeleting(HKEY root, const char* catalogued, const char* subtree)
{
    std::u16string path = Utf8ToUtf16(catalogued);
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    const std::u16string name = Utf8ToUtf16(subtree);
    // Any failure to tell is the deletion's to meet and report.
    bool link = false;
    if (FindLinkOnTheWay(root, path, name, link) == ERROR_SUCCESS && link) return false;
    const std::u16string copy = OriginalSettingsPath();
    if (copy.empty()) return true;
    const WriteOnceFile file(copy);
    std::vector<std::u16string> leftInPlace;
    if (!LooksLikeWholeCopy(file, leftInPlace)) return true;
    const std::u16string full = CopyKeyPath(root, path) + u"\\" + name;
    for (const std::u16string& left : leftInPlace)
        if (SameRegistryName(left, full)) return false;
    return true;
}
