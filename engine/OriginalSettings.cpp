#include "engine/OriginalSettings.h"

#include <vector>
#include "engine/Catalogue.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/Text.h"
#include "platform/system/WriteOnceFile.h"

namespace {

// Text is handed to the file in pieces of about this many characters.
constexpr std::size_t kFlushChars = 32 * 1024;

bool SamePath(std::u16string_view a, std::u16string_view b) { return SameRegistryName(a, b); }

void AddOnce(std::vector<std::u16string>& names, std::u16string name)
{
    for (const std::u16string& n : names)
        if (SameRegistryName(n, name)) return;
    names.push_back(std::move(name));
}

// One key a run works on, with the values it writes there and the subkeys it deletes.
struct KeyToSave {
    HKEY root;
    std::u16string path;  // as the catalogue has it, less a trailing backslash
    std::vector<std::u16string> values;
    std::vector<std::u16string> subtrees;
};

std::u16string PathOf(const char* catalogued)
{
    std::u16string path = Utf8ToUtf16(catalogued);
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    return path;
}

// Every key of every procedure a run calls, in the order a run first reaches them. (The restore
// set writes only values of these keys.)
std::vector<KeyToSave> WhatARunChanges()
{
    std::vector<KeyToSave> keys;
    for (const OptionGroup& group : OptionGroups()) {
        for (const RegistrySetting& setting : group.settings) {
            const std::u16string path = PathOf(setting.path);
            const HKEY root = RootKeyOf(setting.root);
            KeyToSave* key = nullptr;
            for (KeyToSave& k : keys)
                if (k.root == root && SamePath(k.path, path)) key = &k;
            if (!key) key = &keys.emplace_back(KeyToSave{root, path, {}, {}});
            for (const RegistryStep& step : setting.steps) {
                if (step.operation == RegistryOperation::DeleteKey)
                    AddOnce(key->subtrees, Utf8ToUtf16(step.name));
                else
                    AddOnce(key->values, Utf8ToUtf16(step.name));
            }
        }
    }
    return keys;
}

const std::vector<KeyToSave>& KeysToSave()
{
    static const std::vector<KeyToSave> keys = WhatARunChanges();
    return keys;
}

std::u16string FullPath(HKEY root, const std::u16string& path) { return CopyKeyPath(root, path); }

// Writes the copy's text into the file as it is read from the registry.
class CopyWriter : public TRegWalkVisitor {
public:
    explicit CopyWriter(WriteOnceFile& file) : file_(file) { regfile::AppendHeader(text_); }

    bool WriteAll()
    {
        for (const KeyToSave& key : KeysToSave())
            if (!WriteKey(key)) return false;
        text_ += ClosingLines(Chars(), leftInPlace_);
        return Flush(true) && file_.Written() == 2 * static_cast<unsigned long long>(Chars());
    }

    // A key of a saved subtree, with its values; its path is relative to the key that holds the
    // subtree.
    LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) override
    {
        visited_ = true;
        const std::u16string full = base_ + path;
        if (!regfile::CanWriteKey(full)) {
            unsaveable_ = true;
            return ERROR_CANCELLED;
        }
        regfile::AppendKey(text_, full);
        if (!Flush(false)) return ERROR_CANCELLED;
        return ReadValues(key, [this](const TRegValue& value) { return Value(value); });
    }

private:
    bool Value(const TRegValue& value)
    {
        if (!regfile::CanNameValue(value.name)) return Unsaveable();
        regfile::AppendValue(text_, value.name, value.type, value.data);
        return Flush(false);
    }

    bool Unsaveable()
    {
        unsaveable_ = true;
        return false;
    }

    bool WriteKey(const KeyToSave& key)
    {
        const std::u16string full = FullPath(key.root, key.path);
        if (!key.values.empty()) {
            ApiRegKey opened;
            const LSTATUS rc = OpenPathForReading(key.root, key.path, opened);
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
            regfile::AppendKey(text_, full);
            for (const std::u16string& name : key.values) {
                TRegValue value;
                const LSTATUS read = opened ? ReadValue(opened.get(), name, value) : ERROR_FILE_NOT_FOUND;
                if (read == ERROR_SUCCESS)
                    regfile::AppendValue(text_, value.name, value.type, value.data);
                else if (read == ERROR_FILE_NOT_FOUND)
                    regfile::AppendDeletedValue(text_, name);
                else
                    return false;
            }
        }
        if (key.subtrees.empty()) return Flush(false);
        // The subtrees' key is opened one level at a time as itself, as the deletion checks it.
        ApiRegKey holder;
        const LSTATUS rc = OpenPathNoFollow(key.root, key.path, holder);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
        // A link at the key or above it: nothing below it is the program's to save or to delete,
        // and a deletion line would reach through the link when imported.
        bool link = false;
        if (rc == ERROR_FILE_NOT_FOUND && BehindALink(key.root, key.path, link) != ERROR_SUCCESS) return false;
        if (rc == ERROR_SUCCESS && !IsALink(holder.get(), link)) return false;
        for (const std::u16string& subtree : key.subtrees) {
            const std::u16string full = FullPath(key.root, key.path) + u"\\" + subtree;
            if (link ? !LeaveInPlace(Chars(), full) : !WriteSubtree(key, holder.get(), subtree)) return false;
        }
        return Flush(false);
    }

    // A key opened as itself is a link when it holds the link's target.
    static bool IsALink(HKEY key, bool& link)
    {
        TRegValue target;
        const LSTATUS rc = ReadValue(key, u"SymbolicLinkValue", target);
        link = rc == ERROR_SUCCESS && target.type == REG_LINK;
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }

    bool WriteSubtree(const KeyToSave& key, HKEY holder, const std::u16string& subtree)
    {
        const std::u16string full = FullPath(key.root, key.path) + u"\\" + subtree;
        const std::size_t mark = Chars();
        bool link = false;
        if (FindLinkOnTheWay(key.root, key.path, subtree, link) != ERROR_SUCCESS) return false;
        if (link) return LeaveInPlace(mark, full);
        LSTATUS rc = ERROR_FILE_NOT_FOUND;
        visited_ = false;
        unsaveable_ = false;
        if (holder) {
            base_ = FullPath(key.root, key.path) + u"\\";
            rc = WalkRegistryTree(holder, subtree, *this);
        }
        if (rc == ERROR_SUCCESS) return true;
        if (rc == ERROR_FILE_NOT_FOUND && !visited_) {
            regfile::AppendDeletedKey(text_, full);
            return true;
        }
        if (unsaveable_ || tooLarge_) return LeaveInPlace(mark, full);
        return false;
    }

    // What was written of the subtree is taken back; the closing lines name it instead.
    bool LeaveInPlace(std::size_t mark, const std::u16string& full)
    {
        tooLarge_ = false;
        if (mark >= flushedChars_) {
            text_.resize(mark - flushedChars_);
        } else {
            if (!file_.Truncate(2 * static_cast<unsigned long long>(mark))) return false;
            text_.clear();
            flushedChars_ = mark;
        }
        leftInPlace_.push_back(full);
        return true;
    }

    std::size_t Chars() const { return flushedChars_ + text_.size(); }

    bool Flush(bool all)
    {
        // Nothing the reader would refuse is written: the copy stops growing at the limit.
        if (2 * static_cast<unsigned long long>(Chars()) > kLargestOriginalsCopy) {
            tooLarge_ = true;
            return false;
        }
        if (!all && text_.size() < kFlushChars) return true;
        const bool written = file_.Write(regfile::Bytes(text_));
        flushedChars_ += text_.size();
        text_.clear();
        return written;
    }

    WriteOnceFile& file_;
    std::u16string text_;
    std::size_t flushedChars_ = 0;
    std::u16string base_;
    bool visited_ = false;
    bool unsaveable_ = false;
    bool tooLarge_ = false;
    std::vector<std::u16string> leftInPlace_;
};

OriginalsCopy Existing(const WriteOnceFile& file)
{
    std::vector<std::u16string> leftInPlace;
    return LooksLikeWholeCopy(file, leftInPlace) ? OriginalsCopy::AlreadyThere : OriginalsCopy::NotACopy;
}

// Whether `path` is `above` and one more name below it, by the registry's comparison.
bool OneBelow(std::u16string_view path, std::u16string_view above)
{
    if (path.size() <= above.size() + 1 || path[above.size()] != u'\\') return false;
    if (!SamePath(path.substr(0, above.size()), above)) return false;
    return path.substr(above.size() + 1).find(u'\\') == std::u16string_view::npos;
}

// Matches a script against what the program writes, block by block.
class CopyMatcher {
public:
    CopyMatcher(const regfile::Script& script, const std::vector<std::u16string>& leftInPlace)
        : blocks_(script.blocks), leftInPlace_(leftInPlace)
    {
    }

    bool Match(SavedOriginals& saved)
    {
        for (const KeyToSave& key : KeysToSave()) {
            if (!key.values.empty() && !MatchValues(key, saved)) return false;
            for (const std::u16string& subtree : key.subtrees)
                if (!MatchSubtree(key, subtree, saved)) return false;
        }
        return next_ == blocks_.size() && usedLeft_ == leftInPlace_.size();
    }

private:
    bool MatchValues(const KeyToSave& key, SavedOriginals& saved)
    {
        if (next_ == blocks_.size()) return false;
        const regfile::Block& b = blocks_[next_++];
        if (b.deleted || !SamePath(b.path, FullPath(key.root, key.path)) || b.values.size() != key.values.size())
            return false;
        for (std::size_t i = 0; i < key.values.size(); ++i)
            if (!SameRegistryName(b.values[i].name, key.values[i])) return false;
        saved.values.push_back(SavedValues{key.root, key.path, b.values});
        return true;
    }

    bool MatchSubtree(const KeyToSave& key, const std::u16string& subtree, SavedOriginals& saved)
    {
        const std::u16string holder = FullPath(key.root, key.path);
        SavedSubtree s{key.root, key.path, subtree, SavedSubtree::State::Absent, {}};
        if (usedLeft_ < leftInPlace_.size() && SamePath(leftInPlace_[usedLeft_], holder + u"\\" + subtree)) {
            ++usedLeft_;
            s.state = SavedSubtree::State::LeftInPlace;
            saved.subtrees.push_back(std::move(s));
            return true;
        }
        if (next_ == blocks_.size()) return false;
        const regfile::Block& top = blocks_[next_];
        if (!OneBelow(top.path, holder) || !SameRegistryName(top.path.substr(holder.size() + 1), subtree)) return false;
        ++next_;
        if (top.deleted) {
            saved.subtrees.push_back(std::move(s));
            return true;
        }
        s.state = SavedSubtree::State::Saved;
        // Each key after the key above it: the walk's order, keys before their subkeys.
        std::vector<std::u16string> above{top.path};
        s.keys.push_back(regfile::Block{top.path.substr(holder.size() + 1), false, top.values});
        while (next_ < blocks_.size() && !blocks_[next_].deleted) {
            const regfile::Block& b = blocks_[next_];
            while (!above.empty() && !OneBelow(b.path, above.back())) above.pop_back();
            if (above.empty()) break;
            // Below the key above it as the file spells that key, so that it lands there.
            std::u16string path = above.back() + b.path.substr(above.back().size());
            s.keys.push_back(regfile::Block{path.substr(holder.size() + 1), false, b.values});
            above.push_back(std::move(path));
            ++next_;
        }
        saved.subtrees.push_back(std::move(s));
        return true;
    }

    const std::vector<regfile::Block>& blocks_;
    const std::vector<std::u16string>& leftInPlace_;
    std::size_t next_ = 0;
    std::size_t usedLeft_ = 0;
};

}  // namespace

OriginalsCopy SaveOriginalSettings() { return SaveOriginalSettingsTo(OriginalSettingsPath()); }

OriginalsCopy SaveOriginalSettingsTo(const std::u16string& path)
{
    if (path.empty()) return OriginalsCopy::Failed;
    WriteOnceFile file(path);
    if (file.Exists()) return Existing(file);
    if (file.Open()) {
        CopyWriter writer(file);
        if (writer.WriteAll()) {
            switch (file.Commit()) {
            case WriteOnceFile::Result::Written: return OriginalsCopy::Saved;
            case WriteOnceFile::Result::AlreadyThere: return Existing(file);
            case WriteOnceFile::Result::Failed: break;
            }
        }
    }
    // The file removes what this save wrote. Another instance that saved first goes on to change
    // what this one was reading, so the read can fail for that alone: its copy, whole once it has
    // the name, is the copy.
    return file.Exists() ? Existing(file) : OriginalsCopy::Failed;
}

OriginalsRead ReadOriginalSettings(const std::u16string& path, SavedOriginals& saved)
{
    saved = SavedOriginals{};
    if (path.empty()) return OriginalsRead::NoCopy;
    const WriteOnceFile file(path);
    if (!file.Exists()) return OriginalsRead::NoCopy;
    std::vector<BYTE> bytes;
    regfile::Script script;
    if (!file.Read(bytes, kLargestOriginalsCopy) || !regfile::ReadScript(bytes, script)) return OriginalsRead::NotACopy;
    // The comments are the closing lines and nothing else.
    std::u16string tail = u"\r\n";
    for (const std::u16string& c : script.comments) tail += u"\r\n;" + c + u"\r\n";
    tail += u"\r\n";
    std::vector<std::u16string> leftInPlace;
    if (!ReadClosingLines(tail, bytes.size(), leftInPlace) || script.comments.size() != leftInPlace.size() + 1)
        return OriginalsRead::NotACopy;
    CopyMatcher matcher(script, leftInPlace);
    if (!matcher.Match(saved)) {
        saved = SavedOriginals{};
        return OriginalsRead::NotACopy;
    }
    return OriginalsRead::Read;
}
