/*
 * Builds registry script text by appending to one string, and reads such text back into key
 * blocks. A caller appends the header first, then each key line followed by its values, then the
 * end, since a value line belongs to the key line above it. Data takes the quoted, dword or hex
 * form according to its type and bytes. The reader checks the line structure and unescapes value
 * names, but leaves the data itself uninterpreted. No state is kept between calls.
 */
#include "platform/system/RegFileFormat.h"

#include <bit>

namespace regfile {

namespace {

static_assert(std::endian::native == std::endian::little, "the file's UTF-16LE is the text's own bytes");

// regedit breaks a hex line once it reaches this many characters (the continuation's backslash
// and the next two-digit byte then keep it within 80 columns).
constexpr std::size_t kHexLineBreak = 77;
// The most characters a UNICODE_STRING, and so one registry path, holds.
constexpr std::size_t kLongestKeyPath = 32767;

// Value names and quoted strings pass through here, key paths do not; ReadValueName undoes the
// same four escapes.
void AppendEscaped(std::u16string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        default: out += c;
        }
    }
}

void AppendHexDigits(std::u16string& out, unsigned long value, int minimumDigits)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    char16_t digits[8];
    int n = 0;
    // Digits come out lowest first and are reversed below; the do loop makes 0 yield one digit,
    // and 0x1F with a minimum of 8 becomes 0000001f.
    do {
        digits[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value && n < 8);
    while (n < minimumDigits) digits[n++] = u'0';
    while (n > 0) out += digits[--n];
}

// A REG_SZ the quoted form gives back byte for byte: whole characters, ending in one zero
// character and holding no other (regedit writes up to the first zero and adds one on import).
bool QuotedStringCarries(std::span<const BYTE> data)
{
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    const std::size_t units = data.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const bool zero = data[2 * i] == 0 && data[2 * i + 1] == 0;
        // A zero unit must be found at the last position and nowhere before it: 41 00 00 00
        // passes, 41 00 alone does not.
        if (zero != (i == units - 1)) return false;
    }
    return true;
}

// Call only after QuotedStringCarries has accepted the data: with under two bytes the subtraction
// would wrap around. The view borrows the data.
std::u16string_view QuotedText(std::span<const BYTE> data)
{
    return {reinterpret_cast<const char16_t*>(data.data()), data.size() / 2 - 1};
}

void AppendHex(std::u16string& out, std::size_t lineLength, DWORD type, std::span<const BYTE> data)
{
    const std::size_t start = out.size();
    if (type == REG_BINARY) {
        out += u"hex:";
    } else {
        out += u"hex(";
        AppendHexDigits(out, type, 1);
        out += u"):";
    }
    lineLength += out.size() - start;
    for (std::size_t i = 0; i < data.size(); ++i) {
        AppendHexDigits(out, data[i], 2);
        if (i + 1 == data.size()) break;
        out += u',';
        lineLength += 3;
        // Each byte adds two digits and a comma, so a continuation line starting at 2 breaks after
        // 25 bytes, when 2 + 75 reaches 77.
        if (lineLength >= kHexLineBreak) {
            out += u"\\\r\n  ";
            lineLength = 2;
        }
    }
}

}  // namespace

std::u16string_view RootName(HKEY root)
{
    if (root == HKEY_LOCAL_MACHINE) return u"HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER) return u"HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT) return u"HKEY_CLASSES_ROOT";
    if (root == HKEY_USERS) return u"HKEY_USERS";
    if (root == HKEY_CURRENT_CONFIG) return u"HKEY_CURRENT_CONFIG";
    return {};
}

bool CanWriteKey(std::u16string_view path)
{
    // The explicit length 3 keeps the zero in the searched set; a view made from the bare literal
    // would stop before it.
    return path.size() <= kLongestKeyPath &&
           path.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
}

bool CanNameValue(std::u16string_view name) { return name.find(u'\0') == std::u16string_view::npos; }

void AppendHeader(std::u16string& out) { out += u"\xFEFFWindows Registry Editor Version 5.00\r\n"; }

void AppendKey(std::u16string& out, std::u16string_view path)
{
    out += u"\r\n[";
    out += path;
    out += u"]\r\n";
}

void AppendDeletedKey(std::u16string& out, std::u16string_view path)
{
    out += u"\r\n[-";
    out += path;
    out += u"]\r\n";
}

void AppendValue(std::u16string& out, std::u16string_view name, DWORD type, std::span<const BYTE> data)
{
    const std::size_t start = out.size();
    if (name.empty()) {
        out += u"@=";
    } else {
        out += u'"';
        AppendEscaped(out, name);
        out += u"\"=";
    }
    if (type == REG_SZ && QuotedStringCarries(data)) {
        out += u'"';
        AppendEscaped(out, QuotedText(data));
        out += u'"';
    } else if (type == REG_DWORD && data.size() == 4) {
        out += u"dword:";
        // The bytes are joined lowest first; the cast keeps a top byte of 0x80 or more from
        // shifting into int's sign bit.
        AppendHexDigits(out, data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned long>(data[3]) << 24, 8);
    } else {
        AppendHex(out, out.size() - start, type, data);
    }
    out += u"\r\n";
}

void AppendDeletedValue(std::u16string& out, std::u16string_view name)
{
    if (name.empty()) {
        out += u"@=-\r\n";
        return;
    }
    out += u'"';
    AppendEscaped(out, name);
    out += u"\"=-\r\n";
}

void AppendEnd(std::u16string& out) { out += u"\r\n"; }

// The span borrows the text's buffer, so it is valid only while the text lives unchanged.
std::span<const BYTE> Bytes(const std::u16string& text)
{
    return {reinterpret_cast<const BYTE*>(text.data()), text.size() * sizeof(char16_t)};
}

namespace {

// A value line's name: the quoted, escaped name before "=", or "@" for the default value; `data`
// is where what follows the "=" begins.
bool ReadValueName(std::u16string_view line, std::u16string& name, std::size_t& data)
{
    name.clear();
    data = 2;
    if (line.starts_with(u"@=")) return true;
    if (line.empty() || line[0] != u'"') return false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char16_t c = line[i];
        // Holds once i is at the closing quote: in "ab"=1 that quote is at 3 and data becomes 5,
        // just past the equals sign.
        data = i + 2;
        if (c == u'"') return i + 1 < line.size() && line[i + 1] == u'=';
        if (c != u'\\') {
            name += c;
            continue;
        }
        if (++i == line.size()) return false;
        switch (line[i]) {
        case u'\\': name += u'\\'; break;
        case u'"': name += u'"'; break;
        case u'n': name += u'\n'; break;
        case u'r': name += u'\r'; break;
        default: return false;
        }
    }
    return false;
}

}  // namespace

bool ReadScript(std::span<const BYTE> bytes, std::vector<Block>& blocks)
{
    blocks.clear();
    if (bytes.size() % 2 != 0) return false;
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    std::u16string header;
    AppendHeader(header);
    // A script of header and end alone passes and gives no blocks.
    if (!text.starts_with(header) || !text.ends_with(u"\r\n\r\n")) return false;
    std::u16string_view rest = std::u16string_view(text).substr(header.size());
    bool continues = false;  // the last line ended in a hex line's backslash
    std::u16string name;
    while (!rest.empty()) {
        const std::size_t end = rest.find(u"\r\n");
        if (end == std::u16string_view::npos) return false;
        const std::u16string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        if (line.find_first_of(std::u16string_view(u"\r\n", 2)) != std::u16string_view::npos) return false;
        if (continues) {
            if (!line.starts_with(u"  ")) return false;
            continues = line.ends_with(u"\\");
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == u'[') {
            if (line.size() < 3 || line.back() != u']') return false;
            Block block;
            block.deleted = line[1] == u'-';
            // [-A] has 4 characters, so 1 is taken from index 2; [A] has 3, so 1 is taken from
            // index 1. [-] passes the size test and is refused below as an empty path.
            block.path = line.substr(block.deleted ? 2 : 1, line.size() - (block.deleted ? 3 : 2));
            if (block.path.empty()) return false;
            blocks.push_back(std::move(block));
            continue;
        }
        std::size_t data = 0;
        // The empty test must come first, as back() needs a block to exist. Values under a deleted
        // key are refused.
        if (blocks.empty() || blocks.back().deleted || !ReadValueName(line, name, data)) return false;
        blocks.back().values.push_back(name);
        // Only hex data may run on to another line; a deletion entry's name has been recorded like
        // any other.
        continues = line.substr(data).starts_with(u"hex") && line.ends_with(u"\\");
    }
    return !continues;
}

}  // namespace regfile
