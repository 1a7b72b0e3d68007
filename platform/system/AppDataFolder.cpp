#include "platform/system/AppDataFolder.h"

#include "platform/system/Text.h"
#include <windows.h>
#include <shlobj.h>

std::u16string RoamingAppDataFolder()
{
    // SHGetFolderPathW rather than SHGetKnownFolderPath: the same folder, also on Windows XP,
    // and no COM allocation to free.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return FromWide(path);
}
