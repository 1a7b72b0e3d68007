#pragma once
#include <windows.h>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class WriteOnceFile;

// The file of the copy of the original settings as a whole: where it is, how large it may be,
// the closing lines that only a whole copy has, and what they tell a run. (What the copy holds
// is engine/OriginalSettings.)
//
// The closing lines name each subtree the copy left in place, then say that the copy is whole and
// how many bytes its file holds. A run that finds a file at the copy's name reads only its first
// line and these last lines, whatever its size: a cut copy, or one with anything added or taken
// away, fails that check without being parsed.

// %APPDATA%\Quarvine Zelbrik\original-settings.reg, or empty when the folder is unknown.
std::u16string OriginalSettingsPath();

// The most a copy may hold, for the writer and the reader alike: a subtree that would make it
// larger is left in place, and a larger file is no copy.
inline constexpr std::size_t kLargestOriginalsCopy = std::size_t(64) << 20;

// "HKEY_LOCAL_MACHINE\\path", as the copy names keys.
std::u16string CopyKeyPath(HKEY root, const std::u16string& path);

// The closing lines for a copy whose text so far is `charsBefore` characters long.
std::u16string ClosingLines(std::size_t charsBefore, const std::vector<std::u16string>& leftInPlace);
// Whether `tail`, the end of a file of `size` bytes, ends in the closing lines; the subtrees they
// name as left in place.
bool ReadClosingLines(std::u16string_view tail, unsigned long long size, std::vector<std::u16string>& leftInPlace);
// The header and the closing lines of the file, read without the rest.
bool LooksLikeWholeCopy(const WriteOnceFile& file, std::vector<std::u16string>& leftInPlace);

// Whether root\path, absent when opened level by level as itself, is there by the registry's own
// resolution: a link then lies on the way. Fails with the open's code when it can tell neither.
LSTATUS BehindALink(HKEY root, const std::u16string& path, bool& link);

// Whether a registry link lies on the way to root\path\name (at root\path included; name itself
// may be one: it is opened and deleted as itself). Each key is opened as itself, one level at a
// time: a level that reads as absent while the registry's own resolution finds the whole path,
// or a level reached through a key holding no subkeys of its own, is a link on the way. Fails
// with the registry's code when it cannot tell.
LSTATUS FindLinkOnTheWay(HKEY root, const std::u16string& path, const std::u16string& name, bool& link);

// Whether the subtree `name` below root\path (a key and subkey of the settings catalogue) may be
// deleted: not when a registry link lies on the path to it or at it (the deletion would reach
// whatever the link points to), nor when the copy at OriginalSettingsPath() left it in place.
bool OriginalsAllowDeleting(HKEY root, const char* path, const char* name);
