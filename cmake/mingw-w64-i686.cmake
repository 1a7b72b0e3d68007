# Cross-building the 32-bit Windows program with Debian's MinGW-w64 (g++-mingw-w64-i686-win32):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# scripts/build-windows.sh does this. The win32-threads flavour: the posix one's run-time imports
# GetTickCount64, which Windows XP's loader refuses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QZ_MINGW_TRIPLE i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${QZ_MINGW_TRIPLE}-gcc-win32 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QZ_MINGW_TRIPLE}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QZ_MINGW_TRIPLE}-windres REQUIRED)
find_program(QZ_DLLTOOL NAMES ${QZ_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(QZ_OBJDUMP NAMES ${QZ_MINGW_TRIPLE}-objdump REQUIRED)
find_program(QZ_STRIP NAMES ${QZ_MINGW_TRIPLE}-strip REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools run under 32-bit Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
