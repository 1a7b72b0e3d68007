#include "engine/OriginalsRestore.h"

#include <algorithm>
#include <tuple>
#include "engine/OriginalSettings.h"
#include "platform/classlib/Registry.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/Text.h"

namespace {

// What the run's own registry object asks for, in the same (native) view.
REGSAM WriteAccess() { return 0xF003F | RegistryView(); }

struct Outcome {
    bool refused = false;
    bool failed = false;
    void Note(LSTATUS rc)
    {
        if (rc == ERROR_ACCESS_DENIED) refused = true;
        else if (rc != ERROR_SUCCESS) failed = true;
    }
};

LSTATUS CreateKey(HKEY parent, const std::u16string& path, ApiRegKey& key)
{
    HKEY created = nullptr;
    const LSTATUS rc = RegistryApi().CreateKeyExW(parent, Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  WriteAccess(), nullptr, &created, nullptr);
    key.reset(rc == ERROR_SUCCESS ? created : nullptr);
    return rc;
}

LSTATUS OpenKey(HKEY parent, const std::u16string& path, ApiRegKey& key)
{
    HKEY opened = nullptr;
    const LSTATUS rc = RegistryApi().OpenKeyExW(parent, Wide(path), 0, WriteAccess(), &opened);
    key.reset(rc == ERROR_SUCCESS ? opened : nullptr);
    return rc;
}

// The bytes exactly as saved. Two bytes more, not counted, keep them from ending in a zero
// character beyond the count: Wine's RegSetValueExW then adds a terminator to a string saved
// without one (and NT did too).
LSTATUS PutValue(HKEY key, const regfile::Value& value)
{
    if (value.deleted) {
        const LSTATUS rc = RegistryApi().DeleteValueW(key, Wide(value.name));
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    std::vector<BYTE> data = value.data;
    data.push_back(0xFF);
    data.push_back(0xFF);
    return RegistryApi().SetValueExW(key, Wide(value.name), 0, value.type, data.data(), DWORD(value.data.size()));
}

void PutValues(HKEY key, const std::vector<regfile::Value>& values, Outcome& outcome)
{
    for (const regfile::Value& v : values) outcome.Note(PutValue(key, v));
}

// Whether what the key holds of these values is what they say: each saved one there with its
// type and bytes, each deleted one gone.
bool ValuesAsSaved(HKEY key, const std::vector<regfile::Value>& values)
{
    for (const regfile::Value& v : values) {
        TRegValue now;
        const LSTATUS rc = key ? ReadValue(key, v.name, now) : ERROR_FILE_NOT_FOUND;
        if (v.deleted ? rc != ERROR_FILE_NOT_FOUND : rc != ERROR_SUCCESS || now.type != v.type || now.data != v.data)
            return false;
    }
    return true;
}

// The subtree as it is now, key by key, each with its values sorted by name.
class SubtreeReader : public TRegWalkVisitor {
public:
    std::vector<regfile::Block> keys;
    LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) override
    {
        std::vector<regfile::Value>& values = keys.emplace_back(regfile::Block{path, false, {}}).values;
        return ReadValues(key, [&values](const TRegValue& v) {
            values.push_back(regfile::Value{v.name, false, v.type, v.data});
            return true;
        });
    }
};

void Sort(std::vector<regfile::Block>& keys)
{
    const auto byName = [](const regfile::Value& a, const regfile::Value& b) { return a.name < b.name; };
    for (regfile::Block& k : keys) std::sort(k.values.begin(), k.values.end(), byName);
    std::sort(keys.begin(), keys.end(), [](const regfile::Block& a, const regfile::Block& b) { return a.path < b.path; });
}

bool SameKeys(std::vector<regfile::Block> a, std::vector<regfile::Block> b)
{
    Sort(a);
    Sort(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].values.size() != b[i].values.size()) return false;
        for (std::size_t j = 0; j < a[i].values.size(); ++j) {
            const regfile::Value &x = a[i].values[j], &y = b[i].values[j];
            if (std::tie(x.name, x.type, x.data) != std::tie(y.name, y.type, y.data)) return false;
        }
    }
    return true;
}

// Takes away what stands at the subtree's place now, as the run's deletion does.
void Clear(const SavedSubtree& s, Outcome& outcome)
{
    bool link = false;
    if (const LSTATUS rc = FindLinkOnTheWay(s.root, s.parent, s.name, link); rc != ERROR_SUCCESS || link) {
        outcome.Note(link ? ERROR_CANT_RESOLVE_FILENAME : rc);
        if (link) outcome.failed = true;
        return;
    }
    TRegistry reg;
    reg.SetRootKey(s.root);
    if (!reg.OpenKey(Utf16ToUtf8(s.parent), false)) {
        ApiRegKey holder;
        const LSTATUS rc = OpenPathForReading(s.root, s.parent, holder);
        if (rc != ERROR_FILE_NOT_FOUND) outcome.Note(rc == ERROR_SUCCESS ? ERROR_ACCESS_DENIED : rc);
        return;
    }
    switch (reg.DeleteKeyTree(Utf16ToUtf8(s.name))) {
    case TKeyDeletion::Deleted:
    case TKeyDeletion::WasAbsent: break;
    case TKeyDeletion::Refused: outcome.refused = true; break;
    case TKeyDeletion::StillThere: outcome.failed = true; break;
    }
}

void PutSubtree(const SavedSubtree& s, Outcome& outcome)
{
    if (s.state == SavedSubtree::State::LeftInPlace) return;
    Clear(s, outcome);
    if (s.state == SavedSubtree::State::Absent || outcome.failed) return;
    ApiRegKey holder;
    LSTATUS rc = OpenPathNoFollow(s.root, s.parent, holder);
    if (rc == ERROR_FILE_NOT_FOUND) {
        ApiRegKey created;
        rc = CreateKey(s.root, s.parent, created);
        if (rc == ERROR_SUCCESS) rc = OpenPathNoFollow(s.root, s.parent, holder);
    }
    if (rc != ERROR_SUCCESS) return outcome.Note(rc);
    for (const regfile::Block& k : s.keys) {
        ApiRegKey key;
        if (const LSTATUS made = CreateKey(holder.get(), k.path, key); made != ERROR_SUCCESS) {
            outcome.Note(made);
            continue;
        }
        PutValues(key.get(), k.values, outcome);
    }
}

bool SubtreeAsSaved(const SavedSubtree& s)
{
    if (s.state == SavedSubtree::State::LeftInPlace) return true;
    ApiRegKey holder;
    const LSTATUS rc = OpenPathNoFollow(s.root, s.parent, holder);
    if (rc == ERROR_FILE_NOT_FOUND) return s.state == SavedSubtree::State::Absent;
    if (rc != ERROR_SUCCESS) return false;
    SubtreeReader now;
    const LSTATUS walked = WalkRegistryTree(holder.get(), s.name, now);
    if (s.state == SavedSubtree::State::Absent) return walked == ERROR_FILE_NOT_FOUND && now.keys.empty();
    return walked == ERROR_SUCCESS && SameKeys(now.keys, s.keys);
}

}  // namespace

OriginalsRestore RestoreOriginalSettings() { return RestoreOriginalSettingsFrom(OriginalSettingsPath()); }

OriginalsRestore RestoreOriginalSettingsFrom(const std::u16string& path)
{
    SavedOriginals saved;
    switch (ReadOriginalSettings(path, saved)) {
    case OriginalsRead::Read: break;
    case OriginalsRead::NoCopy: return OriginalsRestore::NoCopy;
    case OriginalsRead::NotACopy: return OriginalsRestore::NotACopy;
    }
    Outcome outcome;
    std::vector<bool> reached(saved.values.size(), false);
    for (std::size_t i = 0; i < saved.values.size(); ++i) {
        const SavedValues& v = saved.values[i];
        ApiRegKey key;
        // A key whose values were all absent is not made only to delete them.
        const bool onlyDeletions =
            std::all_of(v.values.begin(), v.values.end(), [](const regfile::Value& x) { return x.deleted; });
        LSTATUS rc = onlyDeletions ? OpenKey(v.root, v.path, key) : CreateKey(v.root, v.path, key);
        if (rc == ERROR_FILE_NOT_FOUND && onlyDeletions) continue;
        outcome.Note(rc);
        if (rc != ERROR_SUCCESS) continue;
        reached[i] = true;
        PutValues(key.get(), v.values, outcome);
    }
    for (const SavedSubtree& s : saved.subtrees) PutSubtree(s, outcome);

    // Read back: what the registry holds now is what the copy says, wherever it was reached.
    for (std::size_t i = 0; i < saved.values.size(); ++i) {
        if (!reached[i]) continue;
        ApiRegKey key;
        const LSTATUS rc = OpenPathForReading(saved.values[i].root, saved.values[i].path, key);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
            outcome.Note(rc);
            continue;
        }
        if (!ValuesAsSaved(key.get(), saved.values[i].values)) outcome.failed = true;
    }
    if (!outcome.refused)
        for (const SavedSubtree& s : saved.subtrees)
            if (!SubtreeAsSaved(s)) outcome.failed = true;
    if (outcome.failed) return OriginalsRestore::Failed;
    return outcome.refused ? OriginalsRestore::AccessRefused : OriginalsRestore::Restored;
}
