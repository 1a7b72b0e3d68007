#include "support/gtest.h"
#include "support/TestEnv.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The verdict, also as a file for the test runner: Wine's server kills a process whose Unix side
// is still there half a second after its last thread ended, and such a kill loses its exit code.
void WriteVerdict(int rc)
{
    const char* work = std::getenv("QZ_TEST_WORK");
    if (!work || !*work) return;
#ifdef __WINE__
    const std::string path = std::string(work) + "/exit-code";  // a Winelib program's C library is the Unix one
#else
    const std::string path = testenv::ToWinePath(std::string(work) + "/exit-code");
#endif
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fprintf(f, "%d\n", rc);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Unbuffered: a program that dies has then already passed into ctest's pipe every line that
    // tells how far it got.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // A filter that matches no case (a misspelt QZ_GTEST_FILTER) must not pass as a run that tested
    // nothing; GoogleTest itself exits 0 then.
    if (rc == 0 && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test case matches the filter '%s': nothing was tested\n",
                     ::testing::GTEST_FLAG(filter).c_str());
        rc = 1;
    }
    WriteVerdict(rc);
    // Leave with the verdict before static destruction: once the application window exists,
    // destroying it on the run-time's exit path turns the process's exit code into 0 under Wine,
    // which would hide every failed test from ctest. ExitProcess itself: a Winelib program's
    // exit and _Exit report 0 whatever they are given.
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(rc));
}
