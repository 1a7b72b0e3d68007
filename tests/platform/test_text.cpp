// Text conversion between the program's UTF-8 and the wide calls' UTF-16.
#include "support/gtest.h"

#include <windows.h>
#include "platform/system/Text.h"

namespace {

struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

// Both directions agree on every valid text.
const Case kValid[] = {
    {"empty", "", u""},
    {"ASCII", "Quarvine Zelbrik!", u"Quarvine Zelbrik!"},
    {"two-byte", "Otimiza\xc3\xa7\xc3\xa3o", u"Otimiza\u00e7\u00e3o"},
    {"three-byte", "\xe2\x82\xac 5", u"\u20ac 5"},
    {"surrogate pair", "a\xf0\x9f\x98\x80z", u"a\xd83d\xde00z"},
    {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(Text, ValidTextConvertsBothWays)
{
    for (const Case& c : kValid) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.utf16, Utf8ToUtf16(c.utf8));
        EXPECT_EQ(c.utf16, Widen(c.utf8).str());
        EXPECT_EQ(c.utf8, Utf16ToUtf8(c.utf16));
        EXPECT_EQ(c.utf8, Narrow(Wide(c.utf16), int(c.utf16.size())));
    }
}

// What does not decode becomes U+FFFD, as the system converts, and the text around it is kept.
TEST(Text, InvalidSequencesBecomeReplacementCharacters)
{
    const Case cases[] = {
        {"stray byte", "a\xff" "b", u"a\ufffdb"},
        {"lone continuation", "a\x80" "b", u"a\ufffdb"},
        {"Latin-1 byte", "caf\xe9", u"caf\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.utf16, Utf8ToUtf16(c.utf8));
    }
    const Case lone[] = {
        {"lone high surrogate", "a\xef\xbf\xbd" "b", u"a\xd800" "b"},
        {"lone low surrogate", "\xef\xbf\xbd", u"\xdc00"},
    };
    for (const Case& c : lone) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.utf8, Utf16ToUtf8(c.utf16));
    }
}

TEST(Text, NarrowReadsUpToTheLengthOrTheTerminatingZero)
{
    const std::u16string text = u"abc";
    EXPECT_EQ("abc", Narrow(Wide(text)));
    EXPECT_EQ("ab", Narrow(Wide(text), 2));
    EXPECT_EQ("", Narrow(Wide(text), 0));
    EXPECT_EQ("", Narrow(nullptr));
    const std::u16string empty;
    EXPECT_EQ("", Narrow(Wide(empty)));
}

// Text in the ANSI code page: what the ANSI calls would read.
TEST(Text, AnsiTextReadsInTheAnsiCodePage)
{
    EXPECT_EQ(u"", AnsiToUtf16(""));
    EXPECT_EQ(u"HKEY\\Software", AnsiToUtf16("HKEY\\Software"));
    if (GetACP() == 1252) {
        EXPECT_EQ(u"caf\u00e9", AnsiToUtf16("caf\xe9"));
    }
}

}  // namespace

// The digits the copy's file and its temporary names are written with: every digit of the base,
// the widest values, and zeros only up to the width asked for.
TEST(Text, DigitsWriteDecimalAndLowerCaseHex)
{
    const struct {
        unsigned long long value;
        unsigned base;
        std::size_t width;
        std::u16string digits;
    } cases[] = {
        {0, 10, 1, u"0"},
        {9876543210ull, 10, 1, u"9876543210"},
        {18446744073709551615ull, 10, 20, u"18446744073709551615"},
        {42, 10, 20, u"00000000000000000042"},
        {0, 16, 2, u"00"},
        {0xab, 16, 1, u"ab"},
        {0x7, 16, 2, u"07"},
        {0x0123cdefull, 16, 8, u"0123cdef"},
        {0xffffffffull, 16, 8, u"ffffffff"},
        {0x12345, 16, 2, u"12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.digits, Digits(c.value, c.base, c.width));
    }
}
