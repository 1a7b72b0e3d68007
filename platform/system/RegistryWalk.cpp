#include "platform/system/RegistryWalk.h"

#include <utility>
#include <vector>

namespace {

// Tries at reading a subkey's name that keeps outgrowing the room measured for it.
constexpr int kMoreDataTries = 16;
// Room added when the key's measure has not caught up with a name that grew.
constexpr DWORD kMoreRoom = 256;

// UTF-16 in std::u16string, as the rest of the layer keeps it (Winelib's wchar_t is 2 bytes, its
// C library's wide functions expect 4).
wchar_t* Wide(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }

// A key on the walk's stack: how many of its subkeys it has handed out, of how many.
struct Frame {
    TRegWalkKey key;
    DWORD toVisit = 0;
    DWORD visited = 0;
};

class Walk {
public:
    Walk(REGSAM access, TRegWalkOrder order, TRegWalkVisitor& visitor)
        : access_(access), keysFirst_(order == TRegWalkOrder::KeysFirst), visitor_(visitor)
    {
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    // Children before their parents, also when the walk ends early.
    ~Walk()
    {
        while (!stack_.empty()) stack_.pop_back();
    }

    LSTATUS Run(HKEY parent, const std::u16string& name)
    {
        path_ = name;
        if (!Enter(parent, name)) return result_;
        std::u16string child;
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            TRegWalkKey& key = frame.key;
            if (frame.visited < frame.toVisit) {
                const DWORD index = keysFirst_ ? frame.visited : frame.toVisit - 1 - frame.visited;
                ++frame.visited;
                if (const LSTATUS rc = EnumSubkey(key.key.get(), index, key.info.longestSubkey, child);
                    rc != ERROR_SUCCESS) {
                    if (!visitor_.Failed(key, rc)) return rc;
                    continue;
                }
                // `frame` is not used past the push Enter makes.
                if (!Enter(key.key.get(), child)) return result_;
                continue;
            }
            LSTATUS rc = ERROR_SUCCESS;
            if (!keysFirst_) rc = visitor_.Visit(key, PathOf(key));
            stack_.pop_back();  // closes its key
            if (rc != ERROR_SUCCESS && !Below(rc)) return rc;
        }
        return ERROR_SUCCESS;
    }

private:
    const std::u16string& PathOf(const TRegWalkKey& key)
    {
        path_.resize(key.pathLength);
        return path_;
    }

    // A failure of the key now on top of the stack. False when the walk ends with it.
    bool Fail(LSTATUS rc)
    {
        if (visitor_.Failed(stack_.back().key, rc)) return true;
        result_ = rc;
        return false;
    }
    // A visit that failed, told to the key above it; the first key's is the walk's result.
    bool Below(LSTATUS rc)
    {
        if (stack_.empty() || !visitor_.Failed(stack_.back().key, rc)) {
            result_ = rc;
            return false;
        }
        return true;
    }

    // Opens parent's child `name` as itself, measures it and, when keys come first, visits it.
    // False when the walk ends there.
    bool Enter(HKEY parent, const std::u16string& name)
    {
        Frame frame;
        frame.key.parent = parent;
        frame.key.name = name;
        if (!stack_.empty()) {
            const TRegWalkKey& above = stack_.back().key;
            frame.key.depth = above.depth + 1;
            path_.resize(above.pathLength);
            path_ += u'\\';
            path_ += name;
        }
        frame.key.pathLength = path_.size();
        stack_.push_back(std::move(frame));
        TRegWalkKey& key = stack_.back().key;

        HKEY opened = nullptr;
        key.openResult =
            RegistryApi().OpenChildW(parent, Wide(key.name), DWORD(key.name.size()), access_, &opened);
        key.key.reset(opened);
        if (key.openResult != ERROR_SUCCESS) {
            key.key.reset();
            if (!Fail(key.openResult)) return false;
        } else if (key.key) {
            if (const LSTATUS rc = QueryKeyInfo(key.key.get(), key.info); rc != ERROR_SUCCESS) {
                key.info = {};
                if (!Fail(rc)) return false;
            }
        }
        if (key.key) stack_.back().toVisit = key.info.subkeys;
        if (!keysFirst_) return true;
        if (const LSTATUS rc = visitor_.Visit(key, PathOf(key)); rc != ERROR_SUCCESS) {
            stack_.back().toVisit = 0;  // not walked into
            const bool first = stack_.size() == 1;
            if (first) {
                result_ = rc;
                return false;
            }
            // Told to the key above, which is still open beneath this one.
            if (!visitor_.Failed(stack_[stack_.size() - 2].key, rc)) {
                result_ = rc;
                return false;
            }
        }
        return true;
    }

    const REGSAM access_;
    const bool keysFirst_;
    TRegWalkVisitor& visitor_;
    std::vector<Frame> stack_;
    std::u16string path_;
    LSTATUS result_ = ERROR_SUCCESS;
};

}  // namespace

LSTATUS QueryKeyInfo(HKEY key, TRegKeyInfo& info)
{
    return RegistryApi().QueryInfoKeyW(key, nullptr, nullptr, nullptr, &info.subkeys, &info.longestSubkey, nullptr,
                                       &info.values, &info.longestValueName, &info.longestData, nullptr, nullptr);
}

LSTATUS EnumSubkey(HKEY key, DWORD index, DWORD& longest, std::u16string& name)
{
    for (int tries = 0; tries < kMoreDataTries; ++tries) {
        DWORD length = longest + 1;
        name.assign(length, u'\0');
        const LSTATUS rc =
            RegistryApi().EnumKeyExW(key, index, Wide(name), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            // A longer name came in since the key was measured: measure again, or, when the
            // measure does not grow, ask for more room anyway.
            DWORD subkeys = 0, now = 0;
            if (const LSTATUS again = RegistryApi().QueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &now,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr);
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
                     TRegWalkVisitor& visitor)
{
    Walk walk(access, order, visitor);
    return walk.Run(parent, name);
}
