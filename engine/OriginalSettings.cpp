#include "engine/OriginalSettings.h"

#include <vector>
#include "engine/Catalogue.h"
#include "platform/system/AppDataFolder.h"
#include "platform/system/RegFileFormat.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/Text.h"
#include "platform/system/WriteOnceFile.h"

namespace {

constexpr char16_t kFolder[] = u"Quarvine Zelbrik";
constexpr char16_t kFileName[] = u"original-settings.reg";
// Text is handed to the file in pieces of about this many characters.
constexpr std::size_t kFlushChars = 32 * 1024;
// A file larger than this at the copy's name is not read back (nor a copy this program made).
constexpr std::size_t kLargestCopy = std::size_t(256) << 20;

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

void AddOnce(std::vector<std::u16string>& names, std::u16string name)
{
    for (const std::u16string& n : names)
        if (Lower(n) == Lower(name)) return;
    names.push_back(std::move(name));
}

// One key a run works on, with the values it writes there and the subkeys it deletes.
struct KeyToSave {
    HKEY root;
    std::u16string path;  // as the catalogue has it, less a trailing backslash
    std::vector<std::u16string> values;
    std::vector<std::u16string> subtrees;
};

// Every key of every procedure a run calls, in the order a run first reaches them.
std::vector<KeyToSave> WhatARunChanges()
{
    std::vector<KeyToSave> keys;
    for (const OptionGroup& group : OptionGroups()) {
        for (const RegistrySetting& setting : group.settings) {
            std::u16string path = Utf8ToUtf16(setting.path);
            while (!path.empty() && path.back() == u'\\') path.pop_back();
            const HKEY root = RootKeyOf(setting.root);
            KeyToSave* key = nullptr;
            for (KeyToSave& k : keys)
                if (k.root == root && Lower(k.path) == Lower(path)) key = &k;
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

std::u16string FullPath(HKEY root, const std::u16string& path)
{
    return std::u16string(regfile::RootName(root)) + u"\\" + path;
}

// Writes the copy's text into the file as it is read from the registry.
class CopyWriter : public TRegTreeVisitor {
public:
    explicit CopyWriter(WriteOnceFile& file) : file_(file) { regfile::AppendHeader(text_); }

    bool WriteAll()
    {
        for (const KeyToSave& key : KeysToSave())
            if (!WriteKey(key)) return false;
        regfile::AppendEnd(text_);
        return Flush(true);
    }

    // A key of a saved subtree; its path is relative to the key that holds the subtree.
    bool Key(const std::u16string& path) override
    {
        visited_ = true;
        const std::u16string full = base_ + path;
        if (!regfile::CanWriteKey(full)) return false;
        regfile::AppendKey(text_, full);
        return Flush(false);
    }
    bool Value(const TRegValue& value) override
    {
        if (!regfile::CanNameValue(value.name)) return false;
        regfile::AppendValue(text_, value.name, value.type, value.data);
        return Flush(false);
    }

private:
    bool WriteKey(const KeyToSave& key)
    {
        const std::u16string full = FullPath(key.root, key.path);
        ApiRegKey opened;
        LSTATUS rc = OpenPathForReading(key.root, key.path, opened);
        if (rc == ERROR_FILE_NOT_FOUND) return DeleteAbsentPart(key);
        if (rc != ERROR_SUCCESS) return false;

        if (!key.values.empty()) {
            regfile::AppendKey(text_, full);
            for (const std::u16string& name : key.values) {
                TRegValue value;
                rc = ReadValue(opened.get(), name, value);
                if (rc == ERROR_SUCCESS)
                    regfile::AppendValue(text_, value.name, value.type, value.data);
                else if (rc == ERROR_FILE_NOT_FOUND)
                    regfile::AppendDeletedValue(text_, name);
                else
                    return false;
            }
        }
        for (const std::u16string& subtree : key.subtrees) {
            base_ = full + u"\\";
            visited_ = false;
            rc = WalkRegistryTree(opened.get(), subtree, *this);
            if (rc == ERROR_FILE_NOT_FOUND && !visited_)
                regfile::AppendDeletedKey(text_, full + u"\\" + subtree);
            else if (rc != ERROR_SUCCESS)
                return false;
        }
        return Flush(false);
    }

    // The run would create the key: the import deletes the topmost key that is absent now,
    // once, also when several keys of the run lie below it.
    bool DeleteAbsentPart(const KeyToSave& key)
    {
        std::u16string absent;
        if (FindAbsentPart(key.root, key.path, absent) != ERROR_SUCCESS || absent.empty()) return false;
        const std::u16string full = FullPath(key.root, absent);
        const std::u16string lower = Lower(full);
        for (const std::u16string& done : deleted_)
            if (lower == done || lower.starts_with(done + u"\\")) return true;
        deleted_.push_back(lower);
        regfile::AppendDeletedKey(text_, full);
        return Flush(false);
    }

    bool Flush(bool all)
    {
        if (!all && text_.size() < kFlushChars) return true;
        const bool written = file_.Write(regfile::Bytes(text_));
        text_.clear();
        return written;
    }

    WriteOnceFile& file_;
    std::u16string text_;
    std::u16string base_;
    bool visited_ = false;
    std::vector<std::u16string> deleted_;
};

// Whether the script has key `path` (lower case) as a block of its own, or deletes it or a key
// above it; the block, when it has one.
bool Covers(const std::vector<regfile::Block>& blocks, const std::u16string& path, const regfile::Block** own)
{
    *own = nullptr;
    for (const regfile::Block& b : blocks) {
        const std::u16string lower = Lower(b.path);
        if (lower == path) {
            *own = &b;
            return true;
        }
        if (b.deleted && path.starts_with(lower + u"\\")) return true;
    }
    return false;
}

// A file at the copy's name is the copy when it is a whole one: read whole, in the copy's form,
// with every key a run changes there (or deleted), every value it writes in its key's block and
// every subtree it deletes there (or deleted).
bool IsWholeCopy(const WriteOnceFile& file)
{
    std::vector<BYTE> bytes;
    std::vector<regfile::Block> blocks;
    if (!file.Read(bytes, kLargestCopy) || !regfile::ReadScript(bytes, blocks)) return false;
    for (const KeyToSave& key : KeysToSave()) {
        const std::u16string path = Lower(FullPath(key.root, key.path));
        const regfile::Block* own = nullptr;
        // A key whose values the run writes has a block of its own (or is deleted); one that only
        // holds subtrees has none.
        const bool covered = Covers(blocks, path, &own);
        if ((covered && !own) || (own && own->deleted)) continue;  // deleted, with all below it
        if (!own && !key.values.empty()) return false;
        for (const std::u16string& name : key.values) {
            bool found = false;
            for (const std::u16string& v : own->values) found = found || Lower(v) == Lower(name);
            if (!found) return false;
        }
        for (const std::u16string& subtree : key.subtrees) {
            const regfile::Block* top = nullptr;
            if (!Covers(blocks, path + u"\\" + Lower(subtree), &top)) return false;
        }
    }
    return true;
}

OriginalsCopy Existing(const WriteOnceFile& file)
{
    return IsWholeCopy(file) ? OriginalsCopy::AlreadyThere : OriginalsCopy::NotACopy;
}

}  // namespace

std::u16string OriginalSettingsPath()
{
    const std::u16string appData = RoamingAppDataFolder();
    if (appData.empty()) return {};
    return appData + u"\\" + kFolder + u"\\" + kFileName;
}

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
