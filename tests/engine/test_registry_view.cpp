// Which registry view the program works in. A 32-bit process on 64-bit Windows sees
// HKLM\SOFTWARE as HKLM\SOFTWARE\Wow6432Node unless it asks for the native view: there the
// program must still change, and save, the keys 64-bit Windows itself reads. Checked in every
// build: a 64-bit process asks for no view and its mask stays as it was; a 32-bit one under WoW64
// asks for the native view on every key it opens, creates, reads or deletes.
#include "support/gtest.h"

#include "engine/OriginalSettings.h"
#include "support/OriginalCopy.h"

using namespace expectedsettings;
using Fn = RegistrySeam::Fn;

namespace {

const char kWow6432Node[] = "SOFTWARE\\Wow6432Node";

class RegistryViewTest : public ::testing::Test {
protected:
    void SetUp() override { copytest::Remove(); }
    void TearDown() override { copytest::Remove(); }
};

// Every key the run and the copy reach, opened or created with the masks they always use and
// the native view on top where there is another view; afterwards every value is where 64-bit
// Windows reads it, and the 32-bit view is as it was.
TEST_F(RegistryViewTest, TheRunAndTheCopyWorkInTheNativeViewOnly)
{
    copytest::PlantOddOriginals();
    const std::string wow64Before = copytest::Snapshot(HKEY_LOCAL_MACHINE, kWow6432Node);
    const REGSAM view = regtest::NativeView();
    RegistrySeam seam;
    ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettings());
    copytest::ApplyEveryTweak();

    int keys = 0;
    for (const RegistrySeam::Call& c : seam.Calls()) {
        if (c.fn != Fn::CreateKeyEx && c.fn != Fn::OpenKeyEx) continue;
        SCOPED_TRACE(std::string(RegistrySeam::Name(c.fn)) + " " + c.target);
        ++keys;
        EXPECT_EQ(view, c.access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
        const REGSAM mask = c.access & ~REGSAM(KEY_WOW64_64KEY);
        // Full access for the procedures and the deletion, reading only for the copy.
        EXPECT_TRUE(mask == REGSAM(0xF003F) || mask == REGSAM(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS)) << mask;
        EXPECT_EQ(std::string::npos, c.target.find("Wow6432Node"));
    }
    EXPECT_GT(keys, 50);

    // The values, read in the native view, are what the tweaks write.
    for (const Expected& p : Procedures()) {
        if (!copytest::IsTweak(p)) continue;
        for (const Effect& e : p.effects) EXPECT_EQ(e.after, regtest::ReadValue(p.root, KeyPath(p), e.value)) << e.value;
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
    EXPECT_EQ(wow64Before, copytest::Snapshot(HKEY_LOCAL_MACHINE, kWow6432Node));

    // The copy names the native keys, as a 64-bit regedit acts on them.
    const std::string text = copytest::Text(copytest::Bytes(copytest::Path()));
    EXPECT_NE(std::string::npos, text.find("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction]\r\n"));
    EXPECT_EQ(std::string::npos, text.find("Wow6432Node"));
}

}  // namespace
