#include "platform/system/TaskWindows.h"
#include <exception>

std::vector<HWND> DisableTaskWindows(HWND except)
{
    struct Ctx {
        HWND except;
        std::vector<HWND> list;
        std::exception_ptr failed;
    } ctx{except, {}, nullptr};
    struct Enum {
        // Called from user32, which no exception may cross: a failure (no memory for the list)
        // stops the walk and is raised again once user32 has returned.
        static BOOL CALLBACK Proc(HWND h, LPARAM lp) noexcept
        {
            auto* c = reinterpret_cast<Ctx*>(lp);
            try {
                if (h != c->except && IsWindowVisible(h) && IsWindowEnabled(h)) c->list.push_back(h);
            } catch (...) {
                c->failed = std::current_exception();
                return FALSE;
            }
            return TRUE;
        }
    };
    EnumThreadWindows(GetCurrentThreadId(), &Enum::Proc, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.failed) std::rethrow_exception(ctx.failed);
    for (HWND h : ctx.list) EnableWindow(h, FALSE);
    return ctx.list;
}

void EnableTaskWindows(const std::vector<HWND>& windows)
{
    for (HWND h : windows)
        if (IsWindow(h)) EnableWindow(h, TRUE);
}
