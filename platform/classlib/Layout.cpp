#include "platform/classlib/Layout.h"
#include "platform/classlib/Exception.h"
#include "platform/system/SystemCalls.h"
#include <charconv>
#include <cctype>
#include <optional>

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    LayoutNode Document()
    {
        SkipSpace();
        LayoutNode root = Object();
        SkipSpace();
        if (pos_ < s_.size()) Fail("text after the last 'end'");
        return root;
    }

private:
    const std::string& s_;
    std::size_t pos_ = 0;
    int line_ = 1;

    [[noreturn]] void Fail(const std::string& what)
    {
        throw EReadError("Error reading layout, line " + std::to_string(line_) + ": " + what);
    }

    void SkipSpace()
    {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string Ident()
    {
        SkipSpace();
        std::size_t start = pos_;
        while (pos_ < s_.size() && (IdentChar(s_[pos_]) || (pos_ > start && s_[pos_] == '.'))) ++pos_;
        if (pos_ == start) Fail("name expected");
        return s_.substr(start, pos_ - start);
    }

    void Expect(char c)
    {
        SkipSpace();
        if (pos_ >= s_.size() || s_[pos_] != c) Fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    LayoutNode Object()
    {
        LayoutNode node;
        node.line = line_;
        if (Ident() != "object") Fail("'object' expected");
        node.name = Ident();
        Expect(':');
        node.className = Ident();
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) Fail("'end' expected");
            std::size_t save = pos_;
            int saveLine = line_;
            std::string word = Ident();
            if (word == "end") return node;
            if (word == "object") {
                pos_ = save;
                line_ = saveLine;
                node.children.push_back(Object());
                continue;
            }
            LayoutProperty p;
            p.name = word;
            p.line = line_;
            Expect('=');
            p.value = Value();
            node.properties.push_back(std::move(p));
        }
    }

    LayoutValue Value()
    {
        SkipSpace();
        if (pos_ >= s_.size()) Fail("value expected");
        LayoutValue v;
        char c = s_[pos_];
        if (c == '\'') {
            v.kind = LayoutValue::Kind::String;
            v.text = String();
            // 'a' + 'b' joins long texts.
            for (;;) {
                SkipSpace();
                if (pos_ < s_.size() && s_[pos_] == '+') {
                    ++pos_;
                    SkipSpace();
                    v.text += String();
                } else {
                    break;
                }
            }
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = LayoutValue::Kind::Integer;
            std::size_t start = pos_;
            if (c == '-') ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            std::string digits = s_.substr(start, pos_ - start);
            if (digits == "-") Fail("number expected");
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v.integer);
            if (error != std::errc{} || end != digits.data() + digits.size()) Fail("number out of range: " + digits);
        } else if (c == '[') {
            v.kind = LayoutValue::Kind::Set;
            ++pos_;
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return v;
            }
            for (;;) {
                v.items.push_back(Ident());
                SkipSpace();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                Expect(']');
                break;
            }
        } else if (IdentChar(c)) {
            v.kind = LayoutValue::Kind::Identifier;
            v.text = Ident();
        } else {
            Fail("value expected");
        }
        return v;
    }

    std::string String()
    {
        if (pos_ >= s_.size() || s_[pos_] != '\'') Fail("string expected");
        ++pos_;
        std::string out;
        for (;;) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("unterminated string");
            char c = s_[pos_++];
            if (c == '\'') {
                if (pos_ < s_.size() && s_[pos_] == '\'') {
                    out += '\'';
                    ++pos_;
                } else {
                    return out;
                }
            } else {
                out += c;
            }
        }
    }
};

const char* KindName(LayoutValue::Kind k)
{
    switch (k) {
    case LayoutValue::Kind::Integer: return "a number";
    case LayoutValue::Kind::String: return "a string";
    case LayoutValue::Kind::Identifier: return "a name";
    case LayoutValue::Kind::Set: return "a set";
    }
    return "?";
}

void Need(const LayoutProperty& p, LayoutValue::Kind k)
{
    if (p.value.kind != k)
        LayoutFail(p, std::string("expected ") + KindName(k) + ", found " + KindName(p.value.kind));
}

}

LayoutNode ParseLayout(const std::string& text) { return Parser(text).Document(); }

std::vector<std::uint8_t> LoadRcData(const std::string& name)
{
    std::optional<std::vector<std::uint8_t>> bytes = SystemCalls().readResource(name);
    if (!bytes) throw EReadError("Resource " + name + " not found");
    return std::move(*bytes);
}

void LayoutFail(const LayoutProperty& p, const std::string& what)
{
    throw EReadError("Error reading layout, line " + std::to_string(p.line) + ": property " + p.name +
                     ": " + what);
}

int LayoutInt(const LayoutProperty& p)
{
    Need(p, LayoutValue::Kind::Integer);
    if (p.value.integer < INT32_MIN || p.value.integer > UINT32_MAX) LayoutFail(p, "number out of range");
    return static_cast<int>(static_cast<std::int64_t>(p.value.integer));
}

bool LayoutBool(const LayoutProperty& p)
{
    Need(p, LayoutValue::Kind::Identifier);
    if (p.value.text == "True") return true;
    if (p.value.text == "False") return false;
    LayoutFail(p, "True or False expected");
}

std::string LayoutString(const LayoutProperty& p)
{
    Need(p, LayoutValue::Kind::String);
    return p.value.text;
}

std::string LayoutIdent(const LayoutProperty& p)
{
    Need(p, LayoutValue::Kind::Identifier);
    return p.value.text;
}

std::vector<std::string> LayoutSet(const LayoutProperty& p)
{
    Need(p, LayoutValue::Kind::Set);
    return p.value.items;
}
