#pragma once
// The one way a test stands in for a system call: one entry of the table in use (SystemCalls())
// replaced for the life of the object and put back when it goes, on every path out of a case,
// failed assertions and exceptions included.
//
//   ReplacedCall<&TSystemCalls::setTimer> timer(&ArmOnly);    // timers only marked armed
//   ReplacedCall<&TSystemCalls::highContrastOn> on([] { return true; });
//
// A fixture holds one in a std::optional, made in SetUp and reset in TearDown at the points the
// case's order needs; should TearDown not get there, the fixture's end still puts it back.
#include <utility>
#include "platform/system/SystemCalls.h"

namespace replacedcall {
// The entry's type, found by deducing a return type: a type template argument would lose a
// calling convention's attribute (WINAPI) on the way, and GCC warns that it does.
template <auto Entry>
auto Copy(const TSystemCalls& calls)
{
    return calls.*Entry;
}
}  // namespace replacedcall

template <auto Entry>
class ReplacedCall {
public:
    using Function = decltype(replacedcall::Copy<Entry>(std::declval<const TSystemCalls&>()));

    explicit ReplacedCall(Function replacement)
        : saved_(std::exchange(SystemCallsInUse::Writable().*Entry, std::move(replacement)))
    {
    }
    ~ReplacedCall() { SystemCallsInUse::Writable().*Entry = std::move(saved_); }
    ReplacedCall(const ReplacedCall&) = delete;
    ReplacedCall& operator=(const ReplacedCall&) = delete;

    // What the entry held before: a stand-in passes the calls it lets through on to it.
    const Function& Saved() const { return saved_; }

private:
    Function saved_;
};
