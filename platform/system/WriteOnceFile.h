#pragma once
#include <windows.h>
#include <span>
#include <string>
#include <vector>
#include "platform/system/Handles.h"

// A file that is written once and whole, and never replaced: its content goes to a temporary
// file in the same folder, which is flushed to disk and then renamed to the file's name by a
// rename that refuses to replace anything. So the file is either absent or complete, and the one
// that got there first, another process included, is the one that stays.
//
//   WriteOnceFile file(path);
//   if (file.Exists()) ...;               // nothing to do
//   if (!file.Open()) ...;                // the folder cannot be made or written
//   file.Write(bytes); ...
//   switch (file.Commit()) { ... }
//
// The temporary file is removed on every path that does not end in a successful commit. One that a
// killed process left (named for its process id, see Open) is removed by the next Open.
class WriteOnceFile {
public:
    enum class Result { Written, AlreadyThere, Failed };

    explicit WriteOnceFile(std::u16string path);
    ~WriteOnceFile();
    WriteOnceFile(const WriteOnceFile&) = delete;
    WriteOnceFile& operator=(const WriteOnceFile&) = delete;

    // A file of that name is there already. (A folder of that name is not the file: writing
    // then fails at the rename.)
    bool Exists() const;
    // Makes the file's folder when it is absent (its parent must be there), removes the temporary
    // files of writers that are no longer running, and creates the temporary file
    // ("<name>.<process id>-<n>.tmp"). False when the folder or the file cannot be made; nothing
    // is left behind then.
    bool Open();
    // The file's content, when it is there and can be read whole (at most `limit` bytes).
    bool Read(std::vector<BYTE>& bytes, std::size_t limit) const;
    // The file's size and up to `count` bytes of it from `offset` on (fewer at its end), read
    // without reading the rest: for a look at its beginning and its end, whatever its size.
    bool ReadPart(unsigned long long offset, std::size_t count, std::vector<BYTE>& bytes,
                  unsigned long long& size) const;
    // Buffered; false once any write has failed (later ones do nothing).
    bool Write(std::span<const BYTE> bytes);
    // How many bytes the writes have given so far.
    unsigned long long Written() const { return flushed_ + buffer_.size(); }
    // Takes back what was written past the first `size` bytes (size <= Written()).
    bool Truncate(unsigned long long size);
    // Writes out the rest, flushes, closes and renames. AlreadyThere when the name was taken
    // meanwhile (the other file stays as it is); the temporary file is gone in every case.
    Result Commit();

    // Where the file goes and where it is written meanwhile (the tests look at both).
    const std::u16string& Path() const { return path_; }
    const std::u16string& TemporaryPath() const { return temporary_; }

private:
    bool FlushBuffer();
    void Discard();
    void RemoveLeftovers() const;

    std::u16string path_;
    std::u16string temporary_;
    UniqueKernelHandle file_;
    std::vector<BYTE> buffer_;
    unsigned long long flushed_ = 0;  // bytes in the temporary file
    bool failed_ = false;
};
