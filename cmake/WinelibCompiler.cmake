# What CMake cannot learn from wineg++ by itself: its try-compiles link Wine modules (name.exe.so),
# where CMake looks for a plain executable, so the compiler's ABI is never detected.

# Wine's resource compiler (cmake/winelib.cmake finds it already; CXX=wineg++ alone does not).
find_program(WRC wrc PATHS /usr/lib/wine /usr/bin REQUIRED)

# The multiarch library folder (/usr/lib/<triplet>) where Debian's packages keep their libraries
# and CMake package files, as the native compiler names it.
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
  find_program(QZ_HOST_CC NAMES cc gcc REQUIRED)
  execute_process(COMMAND ${QZ_HOST_CC} -print-multiarch OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

# The compiler's own include folders, so that a package's include folder among them (GTest's and
# benchmark's /usr/include) is left to the compiler's order: given as -isystem it would come ahead
# of libstdc++'s, whose <cstdlib> then misses <stdlib.h>.
if(NOT CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v -
                  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" _ "${out}")
  string(REGEX REPLACE "\n +" ";" dirs "${CMAKE_MATCH_1}")
  foreach(d ${dirs})
    string(STRIP "${d}" d)
    if(d)
      get_filename_component(d "${d}" ABSOLUTE)
      list(APPEND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "${d}")
    endif()
  endforeach()
endif()
