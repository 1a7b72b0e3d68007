#pragma once
#include <windows.h>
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
// when that form carries them exactly, everything else in a hex form.
namespace regfile {

// "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", ...; empty for a key that is not a predefined root.
std::u16string_view RootName(HKEY root);

// Whether a key line can carry this path (root name included): a line break would end the line
// inside it, and the registry takes a path of at most 32,767 characters (a longer one, cut to
// fit, would reach another key).
bool CanWriteKey(std::u16string_view path);
// Whether a value name can be written: a zero character cannot be escaped.
bool CanNameValue(std::u16string_view name);

void AppendHeader(std::u16string& out);
// "[path]" and "[-path]", each after an empty line; `path` begins with the root's name.
void AppendKey(std::u16string& out, std::u16string_view path);
void AppendDeletedKey(std::u16string& out, std::u16string_view path);
// "name"=data (@= for the default value, an empty name).
void AppendValue(std::u16string& out, std::u16string_view name, DWORD type, std::span<const BYTE> data);
// "name"=- (@=- for the default value).
void AppendDeletedValue(std::u16string& out, std::u16string_view name);
void AppendEnd(std::u16string& out);

// The bytes of the text as the file holds them (UTF-16LE).
std::span<const BYTE> Bytes(const std::u16string& text);

// One block of a script: its key line's path, whether it deletes the key, and the names of the
// values that follow it (unescaped; empty for the default value).
struct Block {
    std::u16string path;
    bool deleted = false;
    std::vector<std::u16string> values;
};
// Reads a whole script as the functions above write it: the header, whole lines only, each a key
// line, a value line, a continuation of a hex line, or empty, and the closing empty line. False
// for anything else (a cut or foreign file); `blocks` then holds what was read so far.
bool ReadScript(std::span<const BYTE> bytes, std::vector<Block>& blocks);

}  // namespace regfile
