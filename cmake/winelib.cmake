# The Winelib build, the Linux program: Wine's C++ compiler driver, which builds and links
# Windows sources against Wine into a .exe.so module (cmake/WinelibCompiler.cmake adds what CMake
# cannot learn from it).
#   cmake --preset winelib    (CMakePresets.json; scripts/build.sh does this)
find_program(CMAKE_CXX_COMPILER NAMES wineg++ REQUIRED)
