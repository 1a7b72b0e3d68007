#include "platform/system/ConsoleLine.h"

#include <windows.h>
#include "platform/system/Handles.h"
#include "platform/system/Text.h"

namespace {

bool WriteConsoleText(HANDLE console, const std::string& utf8)
{
    const std::u16string text = Utf8ToUtf16(utf8 + "\r\n");
    DWORD written = 0;
    return WriteConsoleW(console, Wide(text), DWORD(text.size()), &written, nullptr) && written == text.size();
}

bool WriteBytes(HANDLE file, const std::string& utf8)
{
    const std::string text = utf8 + "\r\n";
    DWORD written = 0;
    return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
}

// The standard output handed over at the start: a pipe, a file, or a console.
bool WriteToStandardOutput(const std::string& utf8)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) return WriteConsoleText(out, utf8);
    switch (GetFileType(out)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
    case FILE_TYPE_CHAR: return WriteBytes(out, utf8);
    default: return false;
    }
}

}  // namespace

bool WriteToStarter(const std::string& utf8)
{
    if (WriteToStandardOutput(utf8)) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    struct Detach {
        ~Detach() { FreeConsole(); }
    } detach;
    UniqueKernelHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    if (!console) return false;
    return WriteConsoleText(console.get(), utf8);
}
