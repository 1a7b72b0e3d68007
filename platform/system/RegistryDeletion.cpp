#include "platform/system/RegistryDeletion.h"

#include <vector>
#include "platform/system/RegistryReader.h"
#include "platform/system/RegistryWalk.h"
#include "platform/system/Text.h"

namespace {

// Whether `parent` may still hold `name`: a "not found" from the walk's open may be a refusal that
// happens to say so, and the parent's own list of subkeys tells without opening the key again.
// True when the list cannot tell (it cannot be read, or `name` is a path of several levels).
bool MayStillHold(HKEY parent, const std::u16string& name, const TRegistryApi& api)
{
    if (name.find(u'\\') != std::u16string::npos) return true;
    TRegKeyInfo info;
    if (QueryKeyInfo(parent, info, api) != ERROR_SUCCESS) return true;
    std::u16string listed;
    for (DWORD index = 0; index < info.subkeys; ++index)
        if (EnumSubkey(parent, index, info.longestSubkey, listed, api) != ERROR_SUCCESS ||
            SameRegistryName(listed, name))
            return true;
    return false;
}

// Deletes each key of a walk after its subkeys, through the handle the walk opened it with (a
// second open would cost a round trip to the registry a key), and remembers why something is
// still there.
class SubtreeDeletion : public TRegWalkVisitor {
public:
    explicit SubtreeDeletion(const TRegistryApi& api) : api_(api) {}

    LSTATUS Visit(TRegWalkKey& key, const std::u16string&) override
    {
        // A key the walk found absent, and its parent no longer lists, is not opened again. One
        // it could not open for another reason may still be deleted: deleting asks for less
        // access than the walk's open.
        const LSTATUS rc = key.openResult == ERROR_FILE_NOT_FOUND && !MayStillHold(key.parent, key.name, api_)
                               ? ERROR_FILE_NOT_FOUND
                               : api_.DeleteKeyW(key.parent, Wide(key.name), DWORD(key.name.size()), key.key);
        // What kept a key in place: the first failure below it, else its own deletion's.
        const LSTATUS because = FirstFailure(key) != ERROR_SUCCESS ? FirstFailure(key) : rc;
        if (key.depth == 0) {
            topOpen_ = key.openResult;
            topDelete_ = rc;
            topLeftBecause_ = because;
        }
        failures_.resize(key.depth);
        // A key that was not there by now leaves nothing behind.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : because;
    }
    bool Failed(TRegWalkKey& key, LSTATUS rc) override
    {
        if (failures_.size() <= key.depth) failures_.resize(key.depth + 1, ERROR_SUCCESS);
        if (failures_[key.depth] == ERROR_SUCCESS) failures_[key.depth] = rc;
        return true;
    }

    TKeyDeletion Result() const
    {
        if (topDelete_ == ERROR_SUCCESS) return TKeyDeletion::Deleted;
        // Absent only when the walk's own open found nothing: a deletion that says "not found" of
        // a key that was opened may be a refusal that happens to say so.
        if (topDelete_ == ERROR_FILE_NOT_FOUND && topOpen_ == ERROR_FILE_NOT_FOUND) return TKeyDeletion::WasAbsent;
        return topLeftBecause_ == ERROR_ACCESS_DENIED ? TKeyDeletion::Refused : TKeyDeletion::StillThere;
    }

private:
    LSTATUS FirstFailure(const TRegWalkKey& key) const
    {
        return key.depth < failures_.size() ? failures_[key.depth] : ERROR_SUCCESS;
    }

    const TRegistryApi& api_;
    // The first failure met in each key on the walk's path, or below it.
    std::vector<LSTATUS> failures_;
    LSTATUS topOpen_ = ERROR_SUCCESS;
    LSTATUS topDelete_ = ERROR_SUCCESS;
    LSTATUS topLeftBecause_ = ERROR_SUCCESS;
};

}  // namespace

TKeyDeletion DeleteRegistryTree(HKEY parent, const std::u16string& name, REGSAM access, const TRegistryApi& api)
{
    // Opening "" would yield the parent itself and empty it.
    if (name.empty()) return TKeyDeletion::WasAbsent;
    SubtreeDeletion deletion(api);
    // Highest index first at every level: deleting a key leaves the lower indices where they were.
    WalkRegistry(parent, name, access, TRegWalkOrder::SubkeysFirst, deletion, api);
    return deletion.Result();
}
