// Linked into every test program whose leak checks compare GDI counts: a case of its own that
// says where the count comes from, passes where it is counted and is skipped, with the reason,
// where it is not, so that each program's output says what its leak checks could not see.
#include "support/gtest.h"
#include "support/ProcessObjects.h"
#include <cstdio>

TEST(ProcessObjects, GdiObjectsAreCountedForTheLeakChecks)
{
    switch (procobjects::GdiCountSource()) {
    case procobjects::GdiCount::GuiResources:
        std::printf("GDI objects counted by GetGuiResources\n");
        break;
    case procobjects::GdiCount::WineHandleTable:
        std::printf("GDI objects counted in Wine's GDI handle table: GetGuiResources gives no count here\n");
        break;
    case procobjects::GdiCount::None:
        GTEST_SKIP() << procobjects::kGdiNotCounted;
    }
    ASSERT_GT(procobjects::GdiObjects(), 0) << "no GDI object counted, not even the stock ones";
}
