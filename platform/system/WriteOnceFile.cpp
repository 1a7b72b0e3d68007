/*
 * Writes a file under a temporary name beside its target and renames it into place only when
 * complete, so readers of the final name don't meet a half-written file. Open must come first;
 * Write and Truncate then work on a memory buffer backed by the temporary file, and Commit or
 * Discard ends the attempt. A failed write or truncation sets failed_, which makes later calls
 * refuse until Open starts afresh. Read and ReadPart open the final path on their own and don't
 * touch that state.
 */
#include "platform/system/WriteOnceFile.h"

#include "platform/system/Text.h"
#include <utility>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr int kTemporaryNameTries = 100;

// The path up to its last slash of either kind, without the slash; empty when there is none, which
// makes MakeFolder and so Open fail.
std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool IsFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolder(const std::u16string& folder)
{
    if (folder.empty()) return false;
    if (CreateDirectoryW(Wide(folder), nullptr)) return true;
    // Already there is fine, as long as it is a folder (a plain file of that name is not).
    return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(folder);
}

// Whether a process of that id is running (or cannot be told apart from one that is: a process of
// another user that cannot be opened).
bool IsRunning(DWORD processId)
{
    if (processId == GetCurrentProcessId()) return true;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // ERROR_INVALID_PARAMETER is the answer for an id no process has. Any other refusal counts as
    // running, so that file is kept.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    const UniqueKernelHandle owned(process);
    // An ended process can still be opened while others hold handles to it, but its handle is
    // signalled, so the wait doesn't time out.
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// The process id in "<pid>-<n>.tmp", or 0 when the name is not of that form.
DWORD WriterOf(const std::u16string& tail)
{
    std::size_t i = 0;
    unsigned long long id = 0;
    // The bound on id ends the loop before the 64-bit value can overflow; the test below then
    // turns away an id past 32 bits.
    while (i < tail.size() && tail[i] >= u'0' && tail[i] <= u'9' && id <= 0xFFFFFFFFull)
        id = id * 10 + unsigned(tail[i++] - u'0');
    if (i == 0 || i == tail.size() || tail[i] != u'-' || id == 0 || id > 0xFFFFFFFFull) return 0;
    std::size_t j = ++i;
    while (j < tail.size() && tail[j] >= u'0' && tail[j] <= u'9') ++j;
    // Both numbers need a digit and nothing may follow the ending: "1234-0.tmp" gives 1234,
    // "1234-.tmp" gives 0.
    if (j == i || tail.substr(j) != u".tmp") return 0;
    return DWORD(id);
}

}  // namespace

WriteOnceFile::WriteOnceFile(std::u16string path) : path_(std::move(path)) {}

WriteOnceFile::~WriteOnceFile() { Discard(); }

bool WriteOnceFile::Exists() const { return IsFile(path_); }

bool WriteOnceFile::Open()
{
    Discard();
    failed_ = false;
    flushed_ = 0;
    if (!MakeFolder(FolderOf(path_))) return false;
    RemoveLeftovers();
    // A name of this process's own, so that two instances never share a temporary file.
    const std::u16string stem = path_ + u"." + Digits(GetCurrentProcessId()) + u"-";
    for (int n = 0; n < kTemporaryNameTries; ++n) {
        std::u16string candidate = stem + Digits(unsigned(n)) + u".tmp";
        // CREATE_NEW fails on a name already taken, so the next number is tried; any other error
        // ends the search at once.
        HANDLE h = CreateFileW(Wide(candidate), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file_.reset(h);
            temporary_ = std::move(candidate);
            buffer_.reserve(kBufferBytes);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

// A writer killed before its commit leaves its temporary file: once no process of that id runs,
// nobody will rename it, so it goes. The file of a writer still running stays.
void WriteOnceFile::RemoveLeftovers() const
{
    const std::u16string folder = FolderOf(path_);
    // The + 1 skips the slash. Open has already turned away a path without a folder, so there is
    // one to skip.
    const std::u16string stem = path_.substr(folder.size() + 1) + u".";
    WIN32_FIND_DATAW found;
    const std::u16string pattern = folder + u"\\" + stem + u"*.tmp";
    const HANDLE search = FindFirstFileW(Wide(pattern), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::u16string name = FromWide(found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // The pattern also matches short names: only the long one, exactly of the form, counts.
        if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
        const DWORD writer = WriterOf(name.substr(stem.size()));
        // This process's own id counts as running, so temporary files of its other writers stay.
        if (writer != 0 && !IsRunning(writer)) DeleteFileW(Wide(folder + u"\\" + name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool WriteOnceFile::Read(std::vector<BYTE>& bytes, std::size_t limit) const
{
    bytes.clear();
    // Sharing everything lets others write, rename or delete the file while it is read here.
    const HANDLE h = CreateFileW(Wide(path_), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const UniqueKernelHandle file(h);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size) || size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit)
        return false;
    bytes.resize(std::size_t(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = DWORD(bytes.size() - done < 0x100000 ? bytes.size() - done : 0x100000);
        // Reading nothing before the expected end means the file has shrunk. The vector keeps its
        // full size then, so callers must go by the return value.
        if (!ReadFile(h, bytes.data() + done, chunk, &read, nullptr) || read == 0) return false;
        done += read;
    }
    return true;
}

bool WriteOnceFile::ReadPart(unsigned long long offset, std::size_t count, std::vector<BYTE>& bytes,
                             unsigned long long& size) const
{
    bytes.clear();
    size = 0;
    const HANDLE h = CreateFileW(Wide(path_), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const UniqueKernelHandle file(h);
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(h, &length) || length.QuadPart < 0) return false;
    size = static_cast<unsigned long long>(length.QuadPart);
    // Starting at or past the end is a success with no bytes; size still tells the caller the
    // file's length.
    if (offset >= size) return true;
    // Subtracting avoids overflow in offset + count: with size 100 and offset 90, a count of 50
    // becomes 10.
    if (count > size - offset) count = std::size_t(size - offset);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) return false;
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        DWORD read = 0;
        const DWORD chunk = DWORD(count - done < 0x100000 ? count - done : 0x100000);
        if (!ReadFile(h, bytes.data() + done, chunk, &read, nullptr) || read == 0) return false;
        done += read;
    }
    return true;
}

bool WriteOnceFile::Truncate(unsigned long long size)
{
    if (failed_ || !file_ || size > Written()) return false;
    // The cut falls within the buffer, so the disk isn't touched: with flushed_ at 65536 and size
    // 65636, the buffer keeps 100 bytes.
    if (size >= flushed_) {
        buffer_.resize(std::size_t(size - flushed_));
        return true;
    }
    buffer_.clear();
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer sets where the file is cut and also where the next flush goes on writing.
    if (!SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get())) {
        failed_ = true;
        return false;
    }
    flushed_ = size;
    return true;
}

bool WriteOnceFile::Write(std::span<const BYTE> bytes)
{
    if (failed_ || !file_) return false;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    // True may mean only that the bytes are buffered; a disk error can then surface at a later
    // Write or at Commit.
    return buffer_.size() < kBufferBytes || FlushBuffer();
}

bool WriteOnceFile::FlushBuffer()
{
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        DWORD written = 0;
        const DWORD chunk = DWORD(buffer_.size() - done < 0x10000000 ? buffer_.size() - done : 0x10000000);
        // Writing nothing counts as failure, as the loop would otherwise not end.
        if (!WriteFile(file_.get(), buffer_.data() + done, chunk, &written, nullptr) || written == 0)
            failed_ = true;
        done += written;
        flushed_ += written;
    }
    // Emptied after a failure too: failed_ then keeps the file from being committed.
    buffer_.clear();
    return !failed_;
}

WriteOnceFile::Result WriteOnceFile::Commit()
{
    // The data is forced to disk before the rename, so the final name doesn't appear ahead of its
    // contents.
    if (!file_ || failed_ || !FlushBuffer() || !FlushFileBuffers(file_.get())) {
        Discard();
        return Result::Failed;
    }
    file_.reset();  // closed before the rename: a file still open cannot be renamed everywhere
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, which is what keeps
    // a file from being overwritten.
    if (MoveFileExW(Wide(temporary_), Wide(path_), MOVEFILE_WRITE_THROUGH)) {
        // Forgotten so that a later Discard has nothing to delete.
        temporary_.clear();
        return Result::Written;
    }
    Discard();
    // Refused because a file got the name first: that one stays, as it is.
    return IsFile(path_) ? Result::AlreadyThere : Result::Failed;
}

void WriteOnceFile::Discard()
{
    // Closed before the delete, because the file was opened without sharing and can't be deleted
    // while this handle is open.
    file_.reset();
    buffer_.clear();
    if (!temporary_.empty()) {
        DeleteFileW(Wide(temporary_));
        temporary_.clear();
    }
}
