#include "platform/system/RegistryWalk.h"

#include <utility>
#include <vector>
#include "platform/system/Text.h"

namespace {

// Tries at reading a subkey's name that keeps outgrowing the room measured for it.
constexpr int kMoreDataTries = 16;
// Room added when the key's measure has not caught up with a name that grew.
constexpr DWORD kMoreRoom = 256;

// A key the walk opened, closed through the table that opened it (a test's seam sees both).
class OpenedKey {
public:
    explicit OpenedKey(const TRegistryApi& api) : api_(&api) {}
    OpenedKey(OpenedKey&& o) noexcept : api_(o.api_), key_(std::exchange(o.key_, nullptr)) {}
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    OpenedKey& operator=(OpenedKey&&) = delete;
    ~OpenedKey() { Own(nullptr); }
    // Closes the key owned before.
    void Own(HKEY key)
    {
        if (key_) api_->CloseKey(key_);
        key_ = key;
    }

private:
    const TRegistryApi* api_;
    HKEY key_ = nullptr;
};

// A key on the walk's stack: how many of its subkeys it has handed out, of how many, and how
// long its path is.
struct Frame {
    explicit Frame(const TRegistryApi& api) : owner(api) {}
    TRegWalkKey key;
    OpenedKey owner;
    DWORD toVisit = 0;
    DWORD visited = 0;
    std::size_t pathLength = 0;
};

class Walk {
public:
    Walk(REGSAM access, TRegWalkOrder order, TRegWalkVisitor& visitor, const TRegistryApi& api)
        : access_(access), keysFirst_(order == TRegWalkOrder::KeysFirst), visitor_(visitor), api_(api)
    {
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    // Children closed before their parents, also when the walk ends early.
    ~Walk()
    {
        while (!stack_.empty()) stack_.pop_back();
    }

    LSTATUS Run(HKEY parent, const std::u16string& name)
    {
        if (!Enter(parent, name)) return result_;
        std::u16string child;
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.visited < frame.toVisit) {
                const DWORD index = keysFirst_ ? frame.visited : frame.toVisit - 1 - frame.visited;
                ++frame.visited;
                const LSTATUS rc = EnumSubkey(frame.key.key, index, frame.key.info.longestSubkey, child, api_);
                if (rc != ERROR_SUCCESS) {
                    if (!Fail(stack_.size() - 1, rc)) return result_;
                    continue;
                }
                // `frame` is not used past the push Enter makes.
                if (!Enter(frame.key.key, child)) return result_;
                continue;
            }
            const LSTATUS rc = keysFirst_ ? ERROR_SUCCESS : visitor_.Visit(frame.key, PathOf(frame));
            stack_.pop_back();  // closes its key
            if (rc != ERROR_SUCCESS && !VisitFailed(stack_.size(), rc)) return result_;
        }
        return ERROR_SUCCESS;
    }

private:
    const std::u16string& PathOf(const Frame& frame)
    {
        path_.resize(frame.pathLength);
        return path_;
    }

    // A failure in the key at stack_[at]. False when the visitor ends the walk with it.
    bool Fail(std::size_t at, LSTATUS rc)
    {
        if (visitor_.Failed(stack_[at].key, rc)) return true;
        result_ = rc;
        return false;
    }
    // The visit of the key at stack_[at] failed: a failure of the key above it, or for the
    // first key, the walk's result.
    bool VisitFailed(std::size_t at, LSTATUS rc)
    {
        if (at > 0) return Fail(at - 1, rc);
        result_ = rc;
        return false;
    }

    // Opens parent's child `name` as itself, measures it and, when keys come first, visits it.
    // False when the walk ends there.
    bool Enter(HKEY parent, const std::u16string& name)
    {
        Frame entered(api_);
        entered.key.parent = parent;
        entered.key.name = name;
        if (stack_.empty()) {
            path_ = name;
        } else {
            entered.key.depth = stack_.back().key.depth + 1;
            path_.resize(stack_.back().pathLength);
            path_ += u'\\';
            path_ += name;
        }
        entered.pathLength = path_.size();
        stack_.push_back(std::move(entered));
        const std::size_t at = stack_.size() - 1;
        Frame& frame = stack_.back();
        TRegWalkKey& key = frame.key;

        HKEY opened = nullptr;
        key.openResult = api_.OpenChildW(parent, Wide(key.name), DWORD(key.name.size()), access_, &opened);
        frame.owner.Own(opened);
        key.key = opened;
        if (key.openResult != ERROR_SUCCESS) {
            frame.owner.Own(key.key = nullptr);
            if (!Fail(at, key.openResult)) return false;
        } else if (key.key) {
            if (const LSTATUS rc = QueryKeyInfo(key.key, key.info, api_); rc != ERROR_SUCCESS) {
                key.info = {};
                if (!Fail(at, rc)) return false;
            }
        }
        if (key.key) frame.toVisit = key.info.subkeys;
        if (!keysFirst_) return true;
        if (const LSTATUS rc = visitor_.Visit(key, PathOf(frame)); rc != ERROR_SUCCESS) {
            frame.toVisit = 0;  // not walked into
            return VisitFailed(at, rc);
        }
        return true;
    }

    const REGSAM access_;
    const bool keysFirst_;
    TRegWalkVisitor& visitor_;
    const TRegistryApi& api_;
    std::vector<Frame> stack_;
    std::u16string path_;
    LSTATUS result_ = ERROR_SUCCESS;
};

}  // namespace

bool TRegWalkVisitor::Failed(TRegWalkKey&, LSTATUS) { return false; }

LSTATUS QueryKeyInfo(HKEY key, TRegKeyInfo& info, const TRegistryApi& api)
{
    return api.QueryInfoKeyW(key, nullptr, nullptr, nullptr, &info.subkeys, &info.longestSubkey, nullptr,
                                       &info.values, &info.longestValueName, &info.longestData, nullptr, nullptr);
}

LSTATUS EnumSubkey(HKEY key, DWORD index, DWORD& longest, std::u16string& name, const TRegistryApi& api)
{
    for (int tries = 0; tries < kMoreDataTries; ++tries) {
        DWORD length = longest + 1;
        name.assign(length, u'\0');
        const LSTATUS rc =
            api.EnumKeyExW(key, index, Wide(name), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            // A longer name came in since the key was measured: measure again, or, when the
            // measure does not grow, ask for more room anyway.
            DWORD subkeys = 0, now = 0;
            if (const LSTATUS again = api.QueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &now, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr);
                again != ERROR_SUCCESS)
                return again;
            longest = now > longest ? now : longest + kMoreRoom;
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        name.resize(length);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

LSTATUS WalkRegistry(HKEY parent, const std::u16string& name, REGSAM access, TRegWalkOrder order,
                     TRegWalkVisitor& visitor, const TRegistryApi& api)
{
    Walk walk(access, order, visitor, api);
    return walk.Run(parent, name);
}
