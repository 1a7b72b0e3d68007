#include "support/gtest.h"
#include <windows.h>
#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Leave with the verdict before static destruction: once the application window exists,
    // destroying it on the run-time's exit path turns the process's exit code into 0 under Wine,
    // which would hide every failed test from ctest. ExitProcess itself: a Winelib program's
    // exit and _Exit report 0 whatever they are given.
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(rc));
}
