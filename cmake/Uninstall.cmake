# Run by `cmake --build <build> --target uninstall` (cmake/Install.cmake): removes every file that
# QZ_MANIFEST (the install's install_manifest.txt) lists, then the program's own folders
# (libexec/quarvine-zelbrik, share/doc/quarvine-zelbrik) once they are empty. Folders shared with other
# programs (bin, share/applications, the icon theme) stay.
if(NOT EXISTS "${QZ_MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${QZ_MANIFEST} is missing (this build folder has not installed the program).")
endif()
file(STRINGS "${QZ_MANIFEST}" files)
set(removed 0)
foreach(f ${files})
  if(IS_SYMLINK "${f}" OR EXISTS "${f}")
    file(REMOVE "${f}")
    if(IS_SYMLINK "${f}" OR EXISTS "${f}")
      message(FATAL_ERROR "Could not remove ${f}")
    endif()
    message(STATUS "Removed ${f}")
    math(EXPR removed "${removed} + 1")
  endif()
  get_filename_component(dir "${f}" DIRECTORY)
  get_filename_component(dirname "${dir}" NAME)
  if(dirname STREQUAL "${QZ_OWN_DIR}" AND IS_DIRECTORY "${dir}")
    execute_process(COMMAND rmdir -- "${dir}" ERROR_QUIET)  # only once empty
  endif()
endforeach()
file(REMOVE "${QZ_MANIFEST}")
message(STATUS "Uninstalled: ${removed} file(s) removed")
