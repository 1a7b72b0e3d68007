#include "support/gtest.h"
#include <windows.h>

TEST(Smoke, RegistryAndDisplayReachable)
{
    HKEY k = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QZSmoke", 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &k, nullptr));
    RegCloseKey(k);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}

TEST(Smoke, ResourcesLinked)
{
    EXPECT_NE(nullptr, FindResourceA(GetModuleHandleA(nullptr), "TWNDQUARVINE", MAKEINTRESOURCEA(10)));
    EXPECT_NE(nullptr, FindResourceA(GetModuleHandleA(nullptr), "BANNER", MAKEINTRESOURCEA(10)));
}
