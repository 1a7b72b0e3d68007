#include "support/gtest.h"
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // Leave without the static destructors: the application object destroying its windows while
    // the process exits makes Wine report exit code 0, which would hide every failure from ctest.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
