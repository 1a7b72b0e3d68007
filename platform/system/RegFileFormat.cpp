#include "platform/system/RegFileFormat.h"

#include "platform/system/Text.h"

#include <bit>

namespace regfile {

namespace {

static_assert(std::endian::native == std::endian::little, "the file's UTF-16LE is the text's own bytes");

// regedit breaks a hex line once it reaches this many characters (the continuation's backslash
// and the next two-digit byte then keep it within 80 columns).
constexpr std::size_t kHexLineBreak = 77;
// The most characters a UNICODE_STRING, and so one registry path, holds.
constexpr std::size_t kLongestKeyPath = 32767;

void AppendEscaped(std::u16string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        default: out += c;
        }
    }
}

void AppendHexDigits(std::u16string& out, unsigned long value, std::size_t minimumDigits)
{
    out += Digits(value, 16, minimumDigits);
}

// A REG_SZ the quoted form gives back byte for byte: whole characters, ending in one zero
// character and holding no other (regedit writes up to the first zero and adds one on import).
std::u16string_view QuotedText(std::span<const BYTE> data)
{
    return {reinterpret_cast<const char16_t*>(data.data()), data.size() / 2 - 1};
}

// A REG_SZ the quoted form gives back byte for byte: whole characters, ending in one zero
// character, and text a line can hold as it is.
bool QuotedStringCarries(std::span<const BYTE> data)
{
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
    return CanWriteText(QuotedText(data));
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

bool CanWriteText(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\0' || c == u'\r' || c == u'\n') return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

bool CanWriteKey(std::u16string_view path) { return path.size() <= kLongestKeyPath && CanWriteText(path); }

bool CanNameValue(std::u16string_view name) { return CanWriteText(name); }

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

void AppendComment(std::u16string& out, std::u16string_view text)
{
    out += u"\r\n;";
    out += text;
    out += u"\r\n";
}

void AppendEnd(std::u16string& out) { out += u"\r\n"; }

// The span borrows the text's buffer, so it is valid only while the text lives unchanged.
std::span<const BYTE> Bytes(const std::u16string& text)
{
    return {reinterpret_cast<const BYTE*>(text.data()), text.size() * sizeof(char16_t)};
}

std::u16string TextOf(std::span<const BYTE> bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

namespace {

// A quoted text from line[at] (at its opening quote), unescaped; `at` ends past the closing quote.
bool ReadQuoted(std::u16string_view line, std::size_t& at, std::u16string& text)
{
    text.clear();
    if (at >= line.size() || line[at] != u'"') return false;
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        char16_t c = line[i];
        if (c == u'"') {
            at = i + 1;
            return CanWriteText(text);
        }
        if (c == u'\\') {
            if (++i == line.size()) return false;
            c = line[i];
            if (c != u'\\' && c != u'"') return false;
        }
        text += c;
    }
    return false;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// "xx,xx,...": lower-case pairs as AppendHex writes them.
bool ReadHexBytes(std::u16string_view text, std::vector<BYTE>& data)
{
    data.clear();
    if (text.empty()) return true;
    for (std::size_t i = 0;; i += 3) {
        if (i + 2 > text.size()) return false;
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        data.push_back(BYTE(high << 4 | low));
        if (i + 2 == text.size()) return true;
        if (text[i + 2] != u',') return false;
    }
}

// What follows a value line's "=": exactly one of the forms AppendValue writes.
bool ReadData(std::u16string_view data, Value& value)
{
    if (data == u"-") {
        value.deleted = true;
        return true;
    }
    if (data.starts_with(u"\"")) {
        std::size_t at = 0;
        std::u16string text;
        if (!ReadQuoted(data, at, text) || at != data.size()) return false;
        value.type = REG_SZ;
        text += u'\0';
        const auto bytes = Bytes(text);
        value.data.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (data.starts_with(u"dword:")) {
        const std::u16string_view digits = data.substr(6);
        if (digits.size() != 8) return false;
        DWORD n = 0;
        for (char16_t c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            n = n << 4 | DWORD(d);
        }
        value.type = REG_DWORD;
        value.data = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
        return true;
    }
    if (data.starts_with(u"hex:")) {
        value.type = REG_BINARY;
        return ReadHexBytes(data.substr(4), value.data);
    }
    if (!data.starts_with(u"hex(")) return false;
    const std::size_t close = data.find(u"):");
    if (close == std::u16string_view::npos || close == 4 || close > 12) return false;
    DWORD type = 0;
    for (char16_t c : data.substr(4, close - 4)) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        type = type << 4 | DWORD(d);
    }
    // The form AppendHex writes: no leading zeros, and the types with a form of their own not in hex.
    if (data[4] == u'0' && close != 5) return false;
    if (type == REG_BINARY) return false;
    value.type = type;
    if (!ReadHexBytes(data.substr(close + 2), value.data)) return false;
    return !(type == REG_SZ && QuotedStringCarries(value.data)) && !(type == REG_DWORD && value.data.size() == 4);
}

// A value line, its hex continuations joined: the name (or "@") and its data.
bool ReadValueLine(std::u16string_view line, Value& value)
{
    value = Value{};
    std::size_t at = 0;
    if (line.starts_with(u"@=")) {
        at = 2;
    } else {
        if (!ReadQuoted(line, at, value.name) || value.name.empty()) return false;
        if (at >= line.size() || line[at] != u'=') return false;
        ++at;
    }
    return ReadData(line.substr(at), value);
}

}  // namespace

bool ReadScript(std::span<const BYTE> bytes, Script& script)
{
    script = Script{};
    if (bytes.size() % 2 != 0) return false;
    const std::u16string text = TextOf(bytes);
    std::u16string header;
    AppendHeader(header);
    if (!text.starts_with(header) || !text.ends_with(u"\r\n\r\n")) return false;
    std::u16string_view rest = std::u16string_view(text).substr(header.size());
    bool empty = false;  // the line before was empty
    std::u16string joined;
    while (!rest.empty()) {
        const std::size_t end = rest.find(u"\r\n");
        if (end == std::u16string_view::npos) return false;
        std::u16string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        if (line.find_first_of(std::u16string_view(u"\r\n", 2)) != std::u16string_view::npos) return false;
        const bool afterEmpty = empty;
        empty = line.empty();
        if (line.empty()) continue;
        if (line.front() == u'[') {
            // Each after an empty line, none after the comments.
            if (!afterEmpty || !script.comments.empty()) return false;
            if (line.size() < 3 || line.back() != u']') return false;
            Block block;
            block.deleted = line[1] == u'-';
            block.path = line.substr(block.deleted ? 2 : 1, line.size() - (block.deleted ? 3 : 2));
            if (block.path.empty() || !CanWriteKey(block.path)) return false;
            script.blocks.push_back(std::move(block));
            continue;
        }
        if (line.front() == u';') {
            if (!afterEmpty) return false;
            script.comments.emplace_back(line.substr(1));
            continue;
        }
        if (afterEmpty || script.blocks.empty() || script.blocks.back().deleted || !script.comments.empty())
            return false;
        // A hex line goes on where it ends in a backslash, each continuation indented by two.
        joined.assign(line);
        while (joined.ends_with(u"\\") && joined.find(u"=hex") != std::u16string::npos) {
            joined.pop_back();
            const std::size_t next = rest.find(u"\r\n");
            if (next == std::u16string_view::npos) return false;
            const std::u16string_view more = rest.substr(0, next);
            rest.remove_prefix(next + 2);
            if (!more.starts_with(u"  ") || more.size() < 3 || more[2] == u' ') return false;
            joined.append(more.substr(2));
        }
        Value value;
        if (!ReadValueLine(joined, value)) return false;
        script.blocks.back().values.push_back(std::move(value));
    }
    return empty;
}

}  // namespace regfile
