// Repeated work leaves the process holding what it held before: registry key handles, GDI and
// USER objects, on success and on every failure path.
#include "support/gtest.h"

#include <functional>
#include "engine/Catalogue.h"
#include "platform/classlib/Exception.h"
#include "support/ExpectedSettings.h"
#include "support/ProcessObjects.h"
#include "support/RegistrySeam.h"

using namespace expectedsettings;
using procobjects::Counts;

namespace {

// The counters must see a leak, or the leak tests prove nothing. Where GDI objects cannot be
// counted (32-bit Wine) the other two counters are still checked, and the case is skipped, saying so.
TEST(ProcessObjects, CountersSeeObjectsComeAndGo)
{
    // The first window of a process loads for good what every later one shares (system colours,
    // cursors, settings keys).
    DestroyWindow(CreateWindowExA(0, "STATIC", "warm", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr));
    const Counts before = procobjects::Take();
    const bool gdi = before.gdi >= 0;
    if (gdi) {
        ASSERT_GT(before.gdi, 0) << "no GDI object counted, not even the stock ones";
    }
    ASSERT_GE(before.user, 0);

    HGDIOBJ objects[4] = {CreateSolidBrush(RGB(1, 2, 3)), CreateSolidBrush(RGB(4, 5, 6)),
                          CreateSolidBrush(RGB(7, 8, 9)), CreatePen(PS_SOLID, 1, RGB(7, 8, 9))};
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    HMENU menu = CreateMenu();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key));
    const Counts during = procobjects::Take();
    if (gdi) {
        EXPECT_GE(during.gdi, before.gdi + 4) << "three brushes and a pen";
    }
    EXPECT_GE(during.user, before.user + 2) << "a window and a menu";
    EXPECT_EQ(before.registryKeys + 1, during.registryKeys);

    RegCloseKey(key);
    DestroyMenu(menu);
    DestroyWindow(window);
    for (int i = 0; i < 3; ++i) DeleteObject(objects[i]);
    Counts after = procobjects::Take();
    EXPECT_EQ(before.registryKeys, after.registryKeys);
    EXPECT_EQ(before.user, after.user);
    if (gdi) {
        EXPECT_EQ(before.gdi + 1, after.gdi) << "only the pen is left";
    }
    DeleteObject(objects[3]);
    procobjects::ExpectNothingLeft(before, "all deleted");  // skipped here where GDI is not counted
}

void PlantNamespaces()
{
    for (const std::string& g : {kGuid1, kGuid2})
        regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + "\\Deep\\Er\\Still");
}

// 1,000 calls of the ten procedures: normal, with every write refused (the error passing out of
// the procedure), and with every machine-wide key refused.
TEST(Leaks, AThousandProcedureCallsLeaveNothingOpen)
{
    // The first calls may set up what the platform keeps for good (root key handles, caches).
    for (const Expected& p : Procedures()) p.run();
    const Counts before = procobjects::Take();

    int calls = 0, errors = 0;
    RegistrySeam seam;
    for (int round = 0; round < 100; ++round) {
        seam.ClearRules();
        seam.ClearLog();
        if (round % 3 == 1)
            seam.Refuse([](const RegistrySeam::Call& c) {
                return c.fn == RegistrySeam::Fn::SetValueEx ? LONG(ERROR_ACCESS_DENIED)
                                                             : LONG(ERROR_SUCCESS);
            });
        if (round % 3 == 2) seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE);
        PlantNamespaces();
        for (const Expected& p : Procedures()) {
            ++calls;
            try {
                p.run();
            } catch (const ERegistryException&) {
                ++errors;
            }
        }
        ASSERT_EQ(0, seam.OpenHandles()) << "round " << round << ": "
                                         << ::testing::PrintToString(seam.Trace());
        ASSERT_EQ(0, seam.StrayCloses()) << "round " << round;
    }
    seam.ClearRules();
    EXPECT_EQ(1000, calls);
    EXPECT_EQ(33 * 9, errors) << "every procedure that writes raised in the refusing rounds";
    procobjects::ExpectNothingLeft(before, "after a thousand calls");
}

}  // namespace
