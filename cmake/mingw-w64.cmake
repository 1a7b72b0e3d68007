# The part both MinGW-w64 toolchains share: Debian's cross compilers of one target triple and
# threads flavour, the binutils the build calls, and the target's own root for finding things.
# The per-target files set QZ_MINGW_TRIPLE and QZ_MINGW_THREADS, then include this one.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${QZ_MINGW_TRIPLE}-gcc-${QZ_MINGW_THREADS} REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QZ_MINGW_TRIPLE}-g++-${QZ_MINGW_THREADS} REQUIRED)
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
