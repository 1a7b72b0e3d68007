# What the layers link besides each other, found once here and named by the target that uses it.

# libjpeg: Debian's in the Winelib build; in the Windows builds a static one cross-built from
# Debian's source package (scripts/libjpeg-mingw.sh, into .deps/libjpeg/<triple>).
if(QZ_WINDOWS)
  set(QZ_LIBJPEG_DIR ${PROJECT_SOURCE_DIR}/.deps/libjpeg/${QZ_MINGW_TRIPLE}
      CACHE PATH "Prefix of a static MinGW libjpeg (include/, lib/libjpeg.a)")
  if(NOT EXISTS "${QZ_LIBJPEG_DIR}/lib/libjpeg.a" OR NOT EXISTS "${QZ_LIBJPEG_DIR}/include/jpeglib.h")
    message(FATAL_ERROR "No MinGW libjpeg at QZ_LIBJPEG_DIR='${QZ_LIBJPEG_DIR}': "
                        "scripts/build-windows.sh makes one with scripts/libjpeg-mingw.sh")
  endif()
  add_library(JPEG::JPEG STATIC IMPORTED)
  set_target_properties(JPEG::JPEG PROPERTIES
    IMPORTED_LOCATION ${QZ_LIBJPEG_DIR}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${QZ_LIBJPEG_DIR}/include)
else()
  find_package(JPEG REQUIRED)
endif()

# qz_delay_load(<target> <dll>)
# A system DLL the program needs only now and then, imported through a delay-import library: loaded
# when first called, not at every start. cmake/<dll>.def lists the functions the program calls
# (cmake/<dll>-i686.def with their stdcall decorations). Public: every module linking <target>
# imports <dll> this way.
function(qz_delay_load target dll)
  if(NOT QZ_WINDOWS)
    # winebuild makes the module's imports of it delayed.
    target_link_libraries(${target} PUBLIC ${dll})
    target_link_options(${target} INTERFACE -Wb,-d${dll})
    return()
  endif()
  # A delay-import library. For i686 the names carry their stdcall decoration (name@bytes), or
  # the calls would not match them and bind to the ordinary import library instead; --kill-at
  # imports them by their plain names.
  set(lib ${PROJECT_BINARY_DIR}/lib${dll}_delay.a)
  if(QZ_WINDOWS_BITS EQUAL 32)
    set(def ${PROJECT_SOURCE_DIR}/cmake/${dll}-i686.def)
    set(flags --kill-at)
  else()
    set(def ${PROJECT_SOURCE_DIR}/cmake/${dll}.def)
    set(flags)
  endif()
  if(NOT TARGET qz_${dll}_delay_lib)
    add_custom_command(
      OUTPUT ${lib}
      COMMAND ${QZ_DLLTOOL} --input-def ${def} --dllname ${dll}.dll ${flags} --output-delaylib ${lib}
      DEPENDS ${def}
      VERBATIM)
    add_custom_target(qz_${dll}_delay_lib DEPENDS ${lib})
  endif()
  add_dependencies(${target} qz_${dll}_delay_lib)
  target_link_libraries(${target} PUBLIC ${lib})
  if(QZ_WINDOWS_BITS EQUAL 32)
    # The i386 linker drops a delay-load stub that only its address-table entry names (a call
    # through the header's dllimport declaration), leaving the entry 0: name every stub.
    file(STRINGS ${def} names REGEX "^[A-Za-z_][A-Za-z0-9_]*@[0-9]+$")
    foreach(n ${names})
      target_link_options(${target} INTERFACE -Wl,-u,_${n})
    endforeach()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  endif()
endfunction()

# qz_delay_load_shell32(<target>)
# shell32 (with shlwapi, shcore and more behind it) serves only the About dialog's link and the
# lookup of the folder for the copy of the original settings (in a run's first tick): loaded when
# first called, not at every start.
function(qz_delay_load_shell32 target)
  qz_delay_load(${target} shell32)
endfunction()
