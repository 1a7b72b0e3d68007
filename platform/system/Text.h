#pragma once
#include <string>
#include <utility>

// Text conversion for the wide-character calls. Winelib compiles with a 2-byte wchar_t against a
// C library whose wide-string functions expect 4 bytes, so std::wstring and wcs* must not be used:
// UTF-16 lives in std::u16string, which never calls them, and is handed to the system as wchar_t.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide calls take UTF-16 in 2-byte wchar_t");

// UTF-16 text for the wide-character calls.
class WideText {
public:
    WideText() = default;
    explicit WideText(std::u16string s) : s_(std::move(s)) {}
    const wchar_t* c_str() const { return reinterpret_cast<const wchar_t*>(s_.c_str()); }
    std::size_t size() const { return s_.size(); }
    bool empty() const { return s_.empty(); }
    const std::u16string& str() const { return s_; }

private:
    std::u16string s_;
};

// UTF-8 to UTF-16. A byte that starts no valid sequence becomes U+FFFD, as the system converts.
std::u16string Utf8ToUtf16(const std::string& utf8);
WideText Widen(const std::string& utf8);
// A UTF-16 text of `length` characters (or up to its terminating zero when -1) as UTF-8.
// A lone surrogate becomes U+FFFD.
std::string Narrow(const wchar_t* utf16, int length = -1);
std::string Utf16ToUtf8(const std::u16string& utf16);
// Text in the ANSI code page (as the ANSI functions would read it) to UTF-16.
std::u16string AnsiToUtf16(const std::string& ansi);

// `value` in base 10 or 16 (lower-case digits), with leading zeros up to `minimumDigits`. Written
// out by hand because the C library's wide formatting is the 4-byte kind (above).
std::u16string Digits(unsigned long long value, unsigned base = 10, std::size_t minimumDigits = 1);

// A UTF-16 string's characters as the wide calls take them.
inline const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline wchar_t* Wide(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }
// Wide characters from the system as a UTF-16 string: up to the terminating zero, or `length`.
inline std::u16string FromWide(const wchar_t* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }
inline std::u16string FromWide(const wchar_t* w, std::size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t*>(w), length);
}
