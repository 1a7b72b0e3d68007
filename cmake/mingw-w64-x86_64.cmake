# Cross-building the 64-bit Windows program with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake --preset win64      (CMakePresets.json; scripts/build-windows.sh does this)
# The posix flavour carries the C++ threads the test support uses (std::mutex); -static links
# them and the C++ run-time into the executable.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QZ_MINGW_TRIPLE x86_64-w64-mingw32)
set(QZ_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
