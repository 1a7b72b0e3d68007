/*
 * Converts between UTF-8, the ANSI code page and UTF-16, and writes numbers as UTF-16 digits. Both
 * directions call the system's converter twice, first for the length and then to fill a string of
 * that size; a length of zero or less gives an empty result.
 */
#include "platform/system/Text.h"
#include <windows.h>

namespace {

std::u16string ToUtf16(UINT codePage, const std::string& s)
{
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string w(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), Wide(w), n);
    return w;
}

}

std::u16string Utf8ToUtf16(const std::string& utf8) { return ToUtf16(CP_UTF8, utf8); }

WideText Widen(const std::string& utf8) { return WideText(Utf8ToUtf16(utf8)); }

std::u16string AnsiToUtf16(const std::string& ansi) { return ToUtf16(CP_ACP, ansi); }

std::string Narrow(const wchar_t* w, int length)
{
    if (!w || length == 0) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, length, s.data(), n, nullptr, nullptr);
    // Given a negative length, the system counts the terminating zero too: "ab" makes n 3, and the
    // string must end up with 2.
    if (length < 0 && !s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

std::string Utf16ToUtf8(const std::u16string& utf16)
{
    return Narrow(Wide(utf16), static_cast<int>(utf16.size()));
}

std::u16string Digits(unsigned long long value, unsigned base, std::size_t minimumDigits)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string digits;
    // Tested at the end so that 0 still gives one digit; 255 in base 16 with minimumDigits 4 gives
    // "ff", then "00ff".
    do {
        digits.insert(digits.begin(), kDigits[value % base]);
        value /= base;
    } while (value);
    if (digits.size() < minimumDigits) digits.insert(0, minimumDigits - digits.size(), u'0');
    return digits;
}
