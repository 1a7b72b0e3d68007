// A file written once and whole: the first to commit stays, a temporary file never outlives its
// writer, and a folder that cannot be made or written leaves nothing behind.
#include "support/gtest.h"

#include "platform/system/WriteOnceFile.h"
#include "support/OriginalCopy.h"

using wreg::W;

namespace {

std::span<const BYTE> BytesOf(const std::string& s) { return {reinterpret_cast<const BYTE*>(s.data()), s.size()}; }

class WriteOnceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = copytest::WorkFolder() + "\\write-once";
        Clear(base);
        CreateDirectoryA(base.c_str(), nullptr);
        folder = base + "\\Made";
        path = folder + "\\file.bin";
    }
    static void Clear(const std::string& f)
    {
        for (const std::string& n : copytest::Listing(f)) {
            const std::string p = f + "\\" + n;
            if (!DeleteFileA(p.c_str())) {
                Clear(p);
                RemoveDirectoryA(p.c_str());
            }
        }
        RemoveDirectoryA(f.c_str());
    }
    std::string base, folder, path;
};

TEST_F(WriteOnceTest, WrittenWholeIntoAFolderMadeForIt)
{
    std::string content(300000, '\0');  // several buffers' worth
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 31 + i / 977);
    WriteOnceFile file(W(path));
    EXPECT_FALSE(file.Exists());
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(copytest::Exists(path)) << "nothing under the name before the commit";
    for (size_t at = 0; at < content.size(); at += 1000)
        ASSERT_TRUE(file.Write(BytesOf(content.substr(at, 1000))));
    EXPECT_EQ(WriteOnceFile::Result::Written, file.Commit());
    EXPECT_EQ(content, copytest::Bytes(path));
    EXPECT_EQ(std::vector<std::string>{"file.bin"}, copytest::Listing(folder));
    EXPECT_TRUE(WriteOnceFile(W(path)).Exists());
}

// Two writers of the same file at once: the first to commit stays, the other finds it there.
TEST_F(WriteOnceTest, TheFirstCommitStaysAndTheOtherFindsItThere)
{
    WriteOnceFile first(W(path)), second(W(path));
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    first.Write(BytesOf("first"));
    second.Write(BytesOf("second, and longer"));
    EXPECT_EQ(WriteOnceFile::Result::Written, first.Commit());
    EXPECT_EQ(WriteOnceFile::Result::AlreadyThere, second.Commit());
    EXPECT_EQ("first", copytest::Bytes(path));
    EXPECT_EQ(std::vector<std::string>{"file.bin"}, copytest::Listing(folder));
}

// A writer given up before its commit (an error halfway, after much was written): no file, no
// temporary file.
TEST_F(WriteOnceTest, AWriterGivenUpLeavesNothing)
{
    {
        WriteOnceFile file(W(path));
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(BytesOf(std::string(200000, 'x'))));
        EXPECT_EQ(2u, copytest::Listing(base).size() + copytest::Listing(folder).size());  // the folder, the temporary
    }
    EXPECT_TRUE(copytest::Listing(folder).empty());
    EXPECT_FALSE(copytest::Exists(path));
}

// Where the file cannot go: nothing is made, nothing is left.
TEST_F(WriteOnceTest, WhereTheFileCannotGoNothingIsLeft)
{
    // A plain file where the folder goes.
    copytest::WriteBytes(folder, "in the way");
    {
        WriteOnceFile file(W(path));
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(WriteOnceFile::Result::Failed, file.Commit());
    }
    EXPECT_EQ(std::vector<std::string>{"Made"}, copytest::Listing(base));
    EXPECT_EQ("in the way", copytest::Bytes(folder));
    DeleteFileA(folder.c_str());

    // A folder two levels down: only the last one is made.
    {
        WriteOnceFile file(W(folder + "\\Not\\file.bin"));
        EXPECT_FALSE(file.Open());
    }
    EXPECT_TRUE(copytest::Listing(base).empty());

    // A folder where the file goes: not the file, and it cannot be replaced by it.
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    {
        WriteOnceFile file(W(path));
        EXPECT_FALSE(file.Exists());
        if (file.Open()) {
            file.Write(BytesOf("data"));
            EXPECT_EQ(WriteOnceFile::Result::Failed, file.Commit());
        }
    }
    EXPECT_EQ(std::vector<std::string>{"file.bin"}, copytest::Listing(folder));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace {

// A process that has ended, kept open so that its id is not handed to another one meanwhile.
struct EndedProcess {
    PROCESS_INFORMATION pi{};
    EndedProcess()
    {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!testenv::StartProcess(nullptr, "C:\\windows\\system32\\cmd.exe /c exit 0", CREATE_NO_WINDOW, si, pi))
            throw std::runtime_error("cannot start cmd.exe");
        CloseHandle(pi.hThread);
        if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) throw std::runtime_error("cmd.exe did not end");
    }
    ~EndedProcess() { CloseHandle(pi.hProcess); }
    EndedProcess(const EndedProcess&) = delete;
    EndedProcess& operator=(const EndedProcess&) = delete;
};

// A writer killed before its commit leaves its temporary file; the next writer of the same file
// removes every one whose process no longer runs, and nothing else.
TEST_F(WriteOnceTest, TemporaryFilesOfWritersThatDiedGoWithTheNextOpen)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    const EndedProcess ended;
    const std::string dead = std::to_string(ended.pi.dwProcessId);
    const std::string living = std::to_string(GetCurrentProcessId());
    const std::vector<std::string> gone = {
        "file.bin." + dead + "-0.tmp", "file.bin." + dead + "-7.tmp",
        "file.bin.4294967280-0.tmp",  // no process has that id
    };
    const std::vector<std::string> kept = {
        "file.bin." + living + "-3.tmp",  // a writer still running
        "file.bin.x" + dead + "-0.tmp", "file.bin." + dead + ".tmp", "file.bin." + dead + "-0.tmp.old",
        "other.bin." + dead + "-0.tmp",  // another file's
    };
    for (const std::string& n : gone) copytest::WriteBytes(folder + "\\" + n, std::string(1000, 'x'));
    for (const std::string& n : kept) copytest::WriteBytes(folder + "\\" + n, "kept");

    WriteOnceFile file(W(path));
    ASSERT_TRUE(file.Open());
    std::vector<std::string> expected = kept;
    expected.push_back("file.bin." + living + "-0.tmp");  // this writer's own
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, copytest::Listing(folder));
    file.Write(BytesOf("whole"));
    EXPECT_EQ(WriteOnceFile::Result::Written, file.Commit());
    for (const std::string& n : kept) EXPECT_EQ("kept", copytest::Bytes(folder + "\\" + n)) << n;
}

}  // namespace
