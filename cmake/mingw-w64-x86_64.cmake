# Cross-building the Windows program with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# scripts/build-windows.sh does this. The posix flavour carries the C++ threads the test
# support uses (std::mutex); -static links them and the C++ run-time into the executable.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QZ_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${QZ_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QZ_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QZ_MINGW_TRIPLE}-windres REQUIRED)
find_program(QZ_DLLTOOL NAMES ${QZ_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(QZ_OBJDUMP NAMES ${QZ_MINGW_TRIPLE}-objdump REQUIRED)
find_program(QZ_STRIP NAMES ${QZ_MINGW_TRIPLE}-strip REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools run under Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
