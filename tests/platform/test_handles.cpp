// The owners of Win32 handles: what they count as a live handle, and what they close.
#include "support/gtest.h"

#include "platform/system/Handles.h"

namespace {

bool IsOpen(HANDLE h)
{
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

// The values a kernel call hands back on failure are no handles: nothing to close, nothing live.
TEST(KernelHandle, FailureValuesAreNeitherLiveNorClosed)
{
    const struct {
        const char* what;
        HANDLE value;
    } cases[] = {{"null", nullptr}, {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            UniqueKernelHandle h(c.value);
            EXPECT_FALSE(h) << "called live";
            // A close of INVALID_HANDLE_VALUE is a close of this process's own pseudo handle, or
            // an error the system records: either way the last error tells.
            SetLastError(0xC0FFEE);
        }
        EXPECT_EQ(0xC0FFEEu, GetLastError()) << "the owner called CloseHandle";
        UniqueKernelHandle moved{UniqueKernelHandle(c.value)};
        EXPECT_FALSE(moved);
    }
    // CreateFile's own failure value, as a caller meets it.
    UniqueKernelHandle missing(CreateFileA("Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           0, nullptr));
    ASSERT_EQ(INVALID_HANDLE_VALUE, missing.get());
    EXPECT_FALSE(missing);
}

TEST(KernelHandle, ALiveHandleIsClosedOnceByItsLastOwner)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, event);
    {
        UniqueKernelHandle first(event);
        EXPECT_TRUE(first);
        UniqueKernelHandle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_TRUE(second);
        EXPECT_TRUE(IsOpen(event)) << "closed by the move";
    }
    EXPECT_FALSE(IsOpen(event)) << "left open";
}

}  // namespace
