# Cross-building the 32-bit Windows program with Debian's MinGW-w64 (g++-mingw-w64-i686-win32):
#   cmake --preset win32      (CMakePresets.json; scripts/build-windows.sh does this)
# The win32-threads flavour: the posix one's run-time imports GetTickCount64, which Windows XP's
# loader refuses. Test programs run under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QZ_MINGW_TRIPLE i686-w64-mingw32)
set(QZ_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
