#include "platform/system/FontRegistration.h"
#include "platform/system/Handles.h"
#include <windows.h>

void EnsureTahoma()
{
    static bool done = false;
    if (done) return;
    done = true;
    WindowDc dc(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
    bool found = false;
    struct Enum {
        static int CALLBACK Proc(const LOGFONTW* f, const TEXTMETRICW*, DWORD, LPARAM lp)
        {
            if (lstrcmpiW(f->lfFaceName, L"Tahoma") == 0) *reinterpret_cast<bool*>(lp) = true;
            return 1;
        }
    };
    EnumFontFamiliesExW(dc.get(), &lf, &Enum::Proc, reinterpret_cast<LPARAM>(&found), 0);
    if (found) return;
    // Works around Wine (Windows has Tahoma, so it never gets here): Wine's own Tahoma (Debian's
    // fonts-wine), which Debian's Wine does not look for by itself.
    for (const wchar_t* file : {L"Z:\\usr\\share\\wine\\fonts\\tahoma.ttf", L"Z:\\usr\\share\\wine\\fonts\\tahomabd.ttf"})
        AddFontResourceExW(file, FR_PRIVATE, nullptr);
}
