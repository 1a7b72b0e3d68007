#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The stored layout of a form: a nested text in the manner of a form file,
//
//   object Name: TClass
//     Property = value          integers (-11), 'strings' ('' is a quote), identifiers (bsNone,
//     Font.Style = [fsBold]     True), sets [a, b]; dotted names address sub-objects
//     object Child: TClass
//       ...
//     end
//   end
//
// Strings are UTF-8. Lines starting with // are comments.

struct LayoutValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text;                // String or Identifier
    std::vector<std::string> items;  // Set
};

struct LayoutProperty {
    std::string name;
    LayoutValue value;
    int line = 0;
};

struct LayoutNode {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutNode> children;
};

// Raises EReadError naming the line on malformed text.
LayoutNode ParseLayout(const std::string& text);

// The bytes of an RCDATA resource of the program; raises EReadError when it is missing.
std::vector<std::uint8_t> LoadRcData(const std::string& name);

// Typed readers of a property's value; each raises EReadError naming the property on a mismatch.
int LayoutInt(const LayoutProperty& p);
bool LayoutBool(const LayoutProperty& p);
std::string LayoutString(const LayoutProperty& p);
std::string LayoutIdent(const LayoutProperty& p);
std::vector<std::string> LayoutSet(const LayoutProperty& p);
[[noreturn]] void LayoutFail(const LayoutProperty& p, const std::string& what);
