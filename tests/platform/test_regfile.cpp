// Registry scripts as the platform layer reads and writes them, against Wine's own regedit: the
// same text as `regedit /E` of the same keys where regedit's text is exact, a hex form where it
// is not, and an import that gives every value back byte for byte.
#include "support/gtest.h"

#include <map>
#include "platform/system/RegFileFormat.h"
#include "platform/system/RegistryReader.h"
#include "support/OriginalCopy.h"

using wreg::W;

namespace {

const std::string kKey = "Software\\QzFormat";
const std::string kFullKey = "HKEY_CURRENT_USER\\" + kKey;

// A key and its subtree written with the layer's reader and formatter, as the copy does it.
class ScriptWriter : public TRegWalkVisitor {
public:
    std::u16string text;
    std::u16string base;
    LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) override
    {
        regfile::AppendKey(text, base + path);
        return ReadValues(key, [this](const TRegValue& v) {
            regfile::AppendValue(text, v.name, v.type, v.data);
            return true;
        });
    }
};

std::string WriteScript(HKEY parent, const std::string& parentName, const std::string& name, const std::string& file)
{
    ScriptWriter w;
    regfile::AppendHeader(w.text);
    w.base = W(parentName + "\\");
    EXPECT_EQ(ERROR_SUCCESS, WalkRegistryTree(parent, W(name), w));
    regfile::AppendEnd(w.text);
    const auto bytes = regfile::Bytes(w.text);
    const std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    copytest::WriteBytes(file, s);
    return s;
}

// A script's keys, each with its value entries (an entry: a value's line and its continuation
// lines), sorted: the script less its ordering. The header and the empty lines are checked too.
using Blocks = std::map<std::string, std::vector<std::string>>;
Blocks Parse(const std::string& bytes)
{
    const std::string text = copytest::Text(bytes);
    Blocks blocks;
    EXPECT_EQ(0u, text.find("Windows Registry Editor Version 5.00\r\n\r\n"));
    EXPECT_GE(text.size(), 4u);
    EXPECT_EQ("\r\n\r\n", text.substr(text.size() - 4)) << "ends with an empty line";
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(std::string::npos, end) << "a line without CRLF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    for (const std::string& l : lines) EXPECT_EQ(std::string::npos, l.find('\r')) << "a lone CR: " << l;
    std::string key;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty()) {
            key.clear();
            continue;
        }
        if (l[0] == '[') {
            EXPECT_TRUE(lines[i - 1].empty()) << "no empty line before " << l;
            key = l;
            blocks[key];
            continue;
        }
        std::string entry = l;
        while (!entry.empty() && entry.back() == '\\' && i + 1 < lines.size()) {
            entry += "\n" + lines[++i];
            EXPECT_EQ(0u, lines[i].find("  ")) << "a continuation line not indented: " << lines[i];
            EXPECT_LE(lines[i].size(), 80u) << "a continuation line beyond 80 columns";
        }
        blocks[key].push_back(entry);
    }
    for (auto& [k, entries] : blocks) std::sort(entries.begin(), entries.end());
    return blocks;
}


class RegFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        regtest::DeleteTree(HKEY_CURRENT_USER, kKey);
        wreg::Key key = wreg::Create(HKEY_CURRENT_USER, kKey);
        copytest::PlantEveryType(key.get());
        copytest::PlantOddSubkeys(key.get());
        copytest::PlantChain(key.get(), 30);
        parentKey = wreg::Create(HKEY_CURRENT_USER, "Software");
        parent = parentKey.get();
        folder = copytest::WorkFolder();
    }
    wreg::Key parentKey;
    HKEY parent = nullptr;
    std::string folder;
};

using copytest::Inexact;
using copytest::InexactValues;

TEST_F(RegFileTest, OurTextIsRegeditsExportLessOrderingWhereRegeditsIsExact)
{
    const std::string ours = folder + "\\ours.reg", theirs = folder + "\\theirs.reg";
    const Blocks mine = Parse(WriteScript(parent, "HKEY_CURRENT_USER\\Software", "QzFormat", ours));
    ASSERT_EQ(0, copytest::Export(theirs, kFullKey));
    const Blocks regedits = Parse(copytest::Bytes(theirs));
    ASSERT_GT(mine.size(), 40u);
    EXPECT_EQ(regedits, mine);
    // Not just equal because both are empty: the odd names made it into the text.
    EXPECT_EQ(1u, mine.count("[" + kFullKey + "\\a]b[c\\inner ✓]"));
    EXPECT_EQ(1u, mine.count("[" + kFullKey + "\\＼SOFTWARE＼Victim]"));
    const auto& values = mine.at("[" + kFullKey + "]");
    EXPECT_NE(values.end(), std::find(values.begin(), values.end(), "@=\"the default value\""));
    EXPECT_NE(values.end(), std::find(values.begin(), values.end(),
                                      "\"sz escapes\"=\"a \\\"quoted\\\" C:\\\\path\\\\ and\ta tab\""));
}

TEST_F(RegFileTest, ValuesRegeditWouldNotGiveBackAreWrittenInHex)
{
    copytest::PlantInexact(wreg::Create(HKEY_CURRENT_USER, kKey + "\\Inexact").get());
    const std::string ours = folder + "\\inexact-ours.reg", theirs = folder + "\\inexact-theirs.reg";
    const Blocks mine = Parse(WriteScript(parent, "HKEY_CURRENT_USER\\Software", "QzFormat\\Inexact", ours));
    ASSERT_EQ(0, copytest::Export(theirs, kFullKey + "\\Inexact"));
    const Blocks regedits = Parse(copytest::Bytes(theirs));
    const std::string block = "[" + kFullKey + "\\Inexact]";
    ASSERT_EQ(1u, mine.count(block));
    ASSERT_EQ(1u, regedits.count(block));
    for (const Inexact& v : InexactValues()) {
        SCOPED_TRACE(Narrow(reinterpret_cast<const wchar_t*>(v.name.c_str())));
        EXPECT_NE(mine.at(block).end(), std::find(mine.at(block).begin(), mine.at(block).end(), v.ours));
        // Regedit's own line for it (its dword line carries whatever byte lies beyond the data).
        const auto& theirLines = regedits.at(block);
        EXPECT_TRUE(std::any_of(theirLines.begin(), theirLines.end(),
                                [&](const std::string& l) { return l.rfind(v.regedits, 0) == 0; }));
    }

    // Imported into an empty key, ours give back every byte.
    const std::string before = copytest::Snapshot(HKEY_CURRENT_USER, kKey + "\\Inexact");
    regtest::DeleteTree(HKEY_CURRENT_USER, kKey + "\\Inexact");
    ASSERT_EQ(0, copytest::Import(ours));
    EXPECT_EQ(before, copytest::Snapshot(HKEY_CURRENT_USER, kKey + "\\Inexact"));
}

TEST_F(RegFileTest, ImportingOurTextGivesBackEveryKeyAndValueByteForByte)
{
    const std::string ours = folder + "\\roundtrip.reg";
    WriteScript(parent, "HKEY_CURRENT_USER\\Software", "QzFormat", ours);
    const std::string before = copytest::Snapshot(HKEY_CURRENT_USER, kKey);
    regtest::DeleteTree(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ("Software\\QzFormat: absent\n", copytest::Snapshot(HKEY_CURRENT_USER, kKey));
    ASSERT_EQ(0, copytest::Import(ours));
    EXPECT_EQ(before, copytest::Snapshot(HKEY_CURRENT_USER, kKey));
    // reg.exe's parser takes it too, and says so in its exit code.
    EXPECT_EQ(0, copytest::RunWineProgram("C:\\windows\\system32\\reg.exe import \"" + ours + "\""));
}

// The text pieces the copy adds beyond an export: deletions, and the file's frame.
TEST(RegFileText, DeletionsAndTheFrame)
{
    std::u16string t;
    regfile::AppendHeader(t);
    regfile::AppendDeletedKey(t, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Gone");
    regfile::AppendKey(t, u"HKEY_CURRENT_USER\\Kept");
    regfile::AppendDeletedValue(t, u"Absent \"one\"");
    regfile::AppendDeletedValue(t, u"");
    regfile::AppendEnd(t);
    EXPECT_EQ(u"\xFEFFWindows Registry Editor Version 5.00\r\n"
              u"\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Gone]\r\n"
              u"\r\n[HKEY_CURRENT_USER\\Kept]\r\n\"Absent \\\"one\\\"\"=-\r\n@=-\r\n"
              u"\r\n",
              t);
    const auto bytes = regfile::Bytes(t);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(0xFF, bytes[0]);
    EXPECT_EQ(0xFE, bytes[1]);
    EXPECT_EQ('W', bytes[2]);
    EXPECT_EQ(0, bytes[3]);
    // What cannot be carried is refused, not written broken.
    EXPECT_FALSE(regfile::CanWriteKey(u"HKEY_CURRENT_USER\\a\nb"));
    EXPECT_FALSE(regfile::CanWriteKey(u"HKEY_CURRENT_USER\\a\rb"));
    EXPECT_TRUE(regfile::CanWriteKey(u"HKEY_CURRENT_USER\\a]b[c \"x\""));
    EXPECT_TRUE(regfile::CanWriteKey(std::u16string(32767, u'k')));
    EXPECT_FALSE(regfile::CanWriteKey(std::u16string(32768, u'k')));
    EXPECT_FALSE(regfile::CanNameValue(std::u16string(u"a\0b", 3)));
    // The format has no escape for a line break, nor a form for half a surrogate pair.
    EXPECT_FALSE(regfile::CanNameValue(u"a\nb"));
    EXPECT_FALSE(regfile::CanNameValue(u"a\rb"));
    EXPECT_FALSE(regfile::CanNameValue(std::u16string(1, char16_t(0xD800))));
    EXPECT_FALSE(regfile::CanWriteKey(u"HKEY_CURRENT_USER\\" + std::u16string(1, char16_t(0xDFFF))));
    EXPECT_TRUE(regfile::CanNameValue(u"\U0001F600 \"quoted\" \\ \t"));
}

// A deletion line and a key deletion do what they say when regedit imports them: absent values
// and keys absent again, other values left alone.
TEST(RegFileText, RegeditImportsTheDeletions)
{
    regtest::DeleteTree(HKEY_CURRENT_USER, kKey);
    regtest::WriteValue(HKEY_CURRENT_USER, kKey + "\\Keep", "stays", {REG_DWORD, regtest::Dword(1)});
    regtest::WriteValue(HKEY_CURRENT_USER, kKey + "\\Keep", "goes", {REG_DWORD, regtest::Dword(2)});
    regtest::WriteValue(HKEY_CURRENT_USER, kKey + "\\Gone\\Deep\\Er", "x", {REG_DWORD, regtest::Dword(3)});
    std::u16string t;
    regfile::AppendHeader(t);
    regfile::AppendKey(t, W(kFullKey + "\\Keep"));
    regfile::AppendDeletedValue(t, u"goes");
    regfile::AppendDeletedValue(t, u"never there");
    regfile::AppendDeletedKey(t, W(kFullKey + "\\Gone"));
    regfile::AppendDeletedKey(t, W(kFullKey + "\\Never there"));
    regfile::AppendEnd(t);
    const auto bytes = regfile::Bytes(t);
    const std::string file = copytest::WorkFolder() + "\\deletions.reg";
    copytest::WriteBytes(file, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(0, copytest::Import(file));
    EXPECT_TRUE(regtest::ValueExists(HKEY_CURRENT_USER, kKey + "\\Keep", "stays"));
    EXPECT_FALSE(regtest::ValueExists(HKEY_CURRENT_USER, kKey + "\\Keep", "goes"));
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kKey + "\\Gone"));
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kKey + "\\Never there"));
}

// The reader takes back exactly what the writer writes, every type and byte, and nothing in any
// other form: a strict reader of the copy's own form.
TEST_F(RegFileTest, TheReaderTakesExactlyWhatTheWriterWrites)
{
    copytest::PlantInexact(wreg::Create(HKEY_CURRENT_USER, kKey + "\\Inexact").get());
    const std::string file = WriteScript(parent, "HKEY_CURRENT_USER\\Software", "QzFormat", folder + "\\read.reg");
    regfile::Script script;
    ASSERT_TRUE(regfile::ReadScript({reinterpret_cast<const BYTE*>(file.data()), file.size()}, script));
    ASSERT_GT(script.blocks.size(), 40u);
    int values = 0;
    for (const regfile::Block& b : script.blocks) {
        ASSERT_EQ(0u, b.path.find(u"HKEY_CURRENT_USER\\Software\\"));
        wreg::Key key = wreg::Create(HKEY_CURRENT_USER, wreg::Utf8(b.path.substr(18)));
        for (const regfile::Value& v : b.values) {
            SCOPED_TRACE(wreg::Utf8(b.path) + " " + wreg::Utf8(v.name));
            TRegValue stored;
            ASSERT_EQ(ERROR_SUCCESS, ReadValue(key.get(), v.name, stored));
            EXPECT_FALSE(v.deleted);
            EXPECT_EQ(stored.type, v.type);
            EXPECT_EQ(stored.data, v.data);
            ++values;
        }
    }
    EXPECT_GT(values, 150);

    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QzFormat]\r\n";
    const char* foreign[] = {
        "\"a\"=\"b\\n\"",              // an escape the format does not have
        "\"a\"=dword:1",                  // a dword in fewer digits
        "\"a\"=dword:0000000G",
        "\"a\"=hex:1,02",                 // a byte in one digit
        "\"a\"=hex:01,02,",
        "\"a\"=hex:0A",                   // upper case, which the writer never writes
        "\"a\"=hex(01):00",               // a type with a leading zero
        "\"a\"=hex(1):61,00,00,00",       // a string the quotes would carry
        "\"a\"=hex(4):01,02,03,04",       // a dword of four bytes
        "\"\"=dword:00000001",              // the default value not as @
        "\"a=dword:00000001",
        "a=dword:00000001",
        "\"a\"=hex:01,\\\r\n 02",         // a continuation indented by one
        "\"a\"=\"b\"\r\n; a comment between values",
    };
    for (const char* line : foreign) {
        SCOPED_TRACE(line);
        const WideText w = Widen(header + line + "\r\n\r\n");
        const std::string bytes = "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.str().data()), w.str().size() * 2);
        EXPECT_FALSE(regfile::ReadScript({reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()}, script));
    }
    // A lone surrogate is not taken in quotes either.
    std::u16string lone = u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\x]\r\n\"a\"=\"";
    lone += char16_t(0xD800);
    lone += u"\"\r\n\r\n";
    EXPECT_FALSE(regfile::ReadScript(regfile::Bytes(lone), script));
}

}  // namespace
