#pragma once
#include <windows.h>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text of a registry script as `regedit /E` writes it ("Windows Registry Editor Version
// 5.00": UTF-16LE with a byte-order mark, CRLF line ends), plus the deletion entries regedit
// imports ("[-key]", "name"=-). Each function appends to `out`.
//
// A file is the header, then one block a key (its line, then its values), then one empty line.
// Data is written so that importing it gives back the same type and bytes: strings in quotes only
// when that form carries them exactly, everything else in a hex form. Inside quotes the format has
// two escapes only, \\ and \" (other readers take "\n" for the letter n), so a text that needs any
// other (a line break, a zero, a lone UTF-16 surrogate, which no strict reader takes) never goes in
// quotes: data then goes in hex, and a name cannot be written at all.
namespace regfile {

// "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", ...; empty for a key that is not a predefined root.
std::u16string_view RootName(HKEY root);

// Whether text can stand in a line as it is: no zero, no line break, only whole UTF-16 pairs.
bool CanWriteText(std::u16string_view text);
// Whether a key line can carry this path (root name included): CanWriteText, and at most the
// 32,767 characters the registry takes in a path (a longer one, cut to fit, would reach another key).
bool CanWriteKey(std::u16string_view path);
// Whether a value name can be written in quotes exactly.
bool CanNameValue(std::u16string_view name);

void AppendHeader(std::u16string& out);
// "[path]" and "[-path]", each after an empty line; `path` begins with the root's name.
void AppendKey(std::u16string& out, std::u16string_view path);
void AppendDeletedKey(std::u16string& out, std::u16string_view path);
// "name"=data (@= for the default value, an empty name). The name must pass CanNameValue.
void AppendValue(std::u16string& out, std::u16string_view name, DWORD type, std::span<const BYTE> data);
// "name"=- (@=- for the default value).
void AppendDeletedValue(std::u16string& out, std::u16string_view name);
// A comment line (";text") after an empty line; regedit passes over it.
void AppendComment(std::u16string& out, std::u16string_view text);
void AppendEnd(std::u16string& out);

// The bytes of the text as the file holds them (UTF-16LE).
std::span<const BYTE> Bytes(const std::u16string& text);
// UTF-16LE bytes as text (an odd last byte is dropped).
std::u16string TextOf(std::span<const BYTE> bytes);

// One value line of a script: a deletion, or the type and bytes it gives.
struct Value {
    std::u16string name;  // unescaped; empty for the default value
    bool deleted = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};
// One block of a script: its key line's path, whether it deletes the key, and its values.
struct Block {
    std::u16string path;
    bool deleted = false;
    std::vector<Value> values;
};
struct Script {
    std::vector<Block> blocks;
    // The comment lines (less their ';'), which only come after the last block.
    std::vector<std::u16string> comments;
};
// Reads a whole script as the functions above write it and nothing else: the header, whole
// lines only, each a key line, a value line in one of the forms AppendValue writes (its hex
// continued on indented lines), a comment after the last block, or empty, and the closing empty
// line. False for anything else (a cut or foreign file); `script` then holds what was read so far.
bool ReadScript(std::span<const BYTE> bytes, Script& script);

}  // namespace regfile
