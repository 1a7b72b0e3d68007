# qz_layer(<target> SOURCES <file>... [USES <target or library>...] [WRAPS <target>...])
# The static library of the layer (or platform room) in the calling folder, from the sources
# listed (relative to that folder). USES are what its headers and callers need as well (public);
# WRAPS what only its own sources use (linked, not seen by its users).
#
# Each layer compiles against an include root of its own in the build tree, holding one link:
#   <build>/include/<target>/<folder> -> <source>/<folder>
# A layer sees its own root and those of the layers it uses, so `#include "ui/..."` in engine or
# `#include "engine/..."` in platform finds no such file (tests/layers checks that it does not).
function(qz_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;USES;WRAPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # Made again where the tree moved; a link is removed as a link, never followed.
  set(link ${root}/${folder})
  set(points_to "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} points_to)
    if(NOT points_to STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      file(REMOVE ${link})
    endif()
  elseif(EXISTS ${link})
    file(REMOVE_RECURSE ${link})
  endif()
  if(NOT points_to STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC)
  endif()

  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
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
