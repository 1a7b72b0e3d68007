#pragma once
#include <string>
#include <utility>

// UTF-16 text for the wide-character calls. Winelib compiles with a 2-byte wchar_t against a C
// library whose wide-string functions expect 4 bytes, so std::wstring and wcs* must not be used:
// this keeps the text in a std::u16string, which never calls them.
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

WideText Widen(const std::string& utf8);
// A UTF-16 text of `length` characters (or up to its terminating zero when -1) as UTF-8.
std::string Narrow(const wchar_t* utf16, int length = -1);
