// The one table of the system calls tests stand in for: the program reads it and cannot write it,
// it starts as the real functions, and a test's stand-in goes back on every path out of a case.
#include "support/gtest.h"

#include <stdexcept>
#include <type_traits>
#include "platform/system/SystemCalls.h"
#include "support/ReplacedCall.h"

namespace {

// Nothing in the program can point an entry elsewhere: what it is given is read-only.
static_assert(std::is_const_v<std::remove_reference_t<decltype(SystemCalls())>>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(RegistryApi())>>);

UINT_PTR WINAPI Refuse(HWND, UINT_PTR, UINT, TIMERPROC) { return 0; }
UINT_PTR WINAPI ArmOnly(HWND, UINT_PTR id, UINT, TIMERPROC) { return id; }

bool AllReal()
{
    const TSystemCalls& now = SystemCalls();
    const TSystemCalls& real = RealSystemCalls();
    return now.setTimer == real.setTimer && now.createFont == real.createFont &&
           now.shellExecute == real.shellExecute && now.selectPalette == real.selectPalette &&
           now.realizePalette == real.realizePalette && now.highContrastOn == real.highContrastOn &&
           now.registry.CreateKeyEx == real.registry.CreateKeyEx && now.registry.CloseKey == real.registry.CloseKey &&
           &RegistryApi() == &now.registry;
}

TEST(SystemCalls, TheTableInUseIsTheRealOne)
{
    EXPECT_TRUE(AllReal());
    // The real resource reader: the program's own, nothing for a name it has not.
    EXPECT_TRUE(SystemCalls().readResource("TWNDQUARVINE").has_value());
    EXPECT_FALSE(SystemCalls().readResource("NO SUCH RESOURCE").has_value());
}

// Replacements of one entry nest, each giving back what it found.
TEST(SystemCalls, AReplacedEntryGoesBackWhenItsScopeEnds)
{
    {
        const ReplacedCall<&TSystemCalls::setTimer> outer(&ArmOnly);
        EXPECT_TRUE(&ArmOnly == SystemCalls().setTimer);
        {
            const ReplacedCall<&TSystemCalls::setTimer> inner(&Refuse);
            EXPECT_TRUE(&Refuse == SystemCalls().setTimer);
            EXPECT_TRUE(&ArmOnly == inner.Saved());
        }
        EXPECT_TRUE(&ArmOnly == SystemCalls().setTimer);
    }
    EXPECT_TRUE(AllReal());
}

// A case that fails midway (an error thrown, or a failed ASSERT's return) leaves the real table.
TEST(SystemCalls, AReplacedEntryGoesBackOnAnErrorAndAnEarlyReturn)
{
    const auto failing = [] {
        const ReplacedCall<&TSystemCalls::highContrastOn> on([] { return true; });
        const ReplacedCall<&TSystemCalls::readResource> none(
            [](const std::string&) { return std::optional<std::vector<std::uint8_t>>(); });
        throw std::runtime_error("a case's error");
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_TRUE(AllReal());
    EXPECT_TRUE(SystemCalls().readResource("TWNDQUARVINE").has_value());

    [] {
        const ReplacedCall<&TSystemCalls::setTimer> refused(&Refuse);
        if (SystemCalls().setTimer != nullptr) return;
        ADD_FAILURE() << "not reached";
    }();
    EXPECT_TRUE(AllReal());
}

}  // namespace
