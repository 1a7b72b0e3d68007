# qz_layer(<target> SOURCES <file>... [USES <target or library>...] [WRAPS <target>...])
# The static library of the layer (or platform room) in the calling folder, from the sources
# listed (relative to that folder). USES are what its headers and callers need as well (public);
# WRAPS what only its own sources use (linked, not seen by its users).
#
# Includes name paths from the top of the tree. Which layer may include which is checked by
# scripts/check-includes.sh (ctest include_graph), which names every include that breaks it.
function(qz_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;USES;WRAPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_USES} PRIVATE ${L_WRAPS})
  # std::min and std::max, not the macros <windows.h> would define.
  target_compile_definitions(${name} PUBLIC NOMINMAX)
  qz_windows_level(${name})
endfunction()

# The oldest Windows the program's own code may call into: set on its targets only (the tests,
# which run under Wine alone, set their own).
function(qz_windows_level target)
  if(QZ_WINDOWS)
    target_compile_definitions(${target} PRIVATE _WIN32_WINNT=${QZ_WINNT} WINVER=${QZ_WINNT})
  endif()
endfunction()
