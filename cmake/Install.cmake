# `cmake --install <build> --prefix <dir>` lays the program out like a Linux desktop program:
#   bin/quarvine-zelbrik                      launcher on PATH, runs it in the user's Wine prefix
#   libexec/quarvine-zelbrik/ProjetoZelbrik.exe.so the Winelib module, the program's own
#   share/applications/quarvine-zelbrik.desktop
#   share/icons/hicolor/NxN/apps/quarvine-zelbrik.png   one for each assets/icons/N.png
#   share/metainfo/br.com.quarvine.zelbrik.metainfo.xml what software centres list
#   share/man/man1/quarvine-zelbrik.1.gz      the manual page
# Every path is relative to the prefix, and the launcher finds the module relative to itself,
# so the tree works wherever it is installed or moved (DESTDIR staging included).
# `cmake --build <build> --target uninstall` removes what the last install put in place.
set(QZ_INSTALL_BINDIR bin)
set(QZ_INSTALL_DATADIR share)
# libexec, not lib: it is no library for other programs (and CPack would add ldconfig calls for it).
set(QZ_INSTALL_PROGDIR libexec/quarvine-zelbrik)
set(QZ_PACKAGE_NAME quarvine-zelbrik)
set(QZ_APPSTREAM_ID br.com.quarvine.zelbrik)

# wineg++ writes name.exe (a launcher script of its own, bound to the build folder) next to
# name.exe.so; only the .exe.so is installed.
set(QZ_PROGRAM_FILE ProjetoZelbrik.exe.so)
install(PROGRAMS $<TARGET_FILE_DIR:ProjetoZelbrik>/${QZ_PROGRAM_FILE}
        DESTINATION ${QZ_INSTALL_PROGDIR})
# `cmake --install --strip`, and the Debian package (CPACK_STRIP_FILES), strip it as Debian does a
# shared object; --strip alone strips only installed targets, which this file is not.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QZ_INSTALL_PROGDIR}/${QZ_PROGRAM_FILE}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")

file(RELATIVE_PATH QZ_PROGDIR_FROM_BINDIR
     /prefix/${QZ_INSTALL_BINDIR} /prefix/${QZ_INSTALL_PROGDIR})
configure_file(${CMAKE_SOURCE_DIR}/packaging/quarvine-zelbrik.in
               ${CMAKE_BINARY_DIR}/packaging/${QZ_PACKAGE_NAME} @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/${QZ_PACKAGE_NAME}
        DESTINATION ${QZ_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QZ_PACKAGE_NAME}.desktop
        DESTINATION ${QZ_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QZ_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${QZ_INSTALL_DATADIR}/metainfo)

# The manual page, compressed as man and Debian want it (no name or time in the gzip header).
find_program(QZ_GZIP gzip REQUIRED)
set(QZ_MANPAGE ${CMAKE_BINARY_DIR}/packaging/${QZ_PACKAGE_NAME}.1.gz)
add_custom_command(
  OUTPUT ${QZ_MANPAGE}
  COMMAND ${QZ_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/${QZ_PACKAGE_NAME}.1 > ${QZ_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${QZ_PACKAGE_NAME}.1
  VERBATIM)
add_custom_target(qz_manpage ALL DEPENDS ${QZ_MANPAGE})
install(FILES ${QZ_MANPAGE} DESTINATION ${QZ_INSTALL_DATADIR}/man/man1)

# Every size drawn in assets/icons (named <size>.png), into the hicolor theme.
file(GLOB QZ_ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/icons/*.png)
foreach(icon ${QZ_ICON_FILES})
  get_filename_component(size ${icon} NAME_WE)
  if(NOT size MATCHES "^[0-9]+$")
    message(FATAL_ERROR "assets/icons/${size}.png: icons are named by their size in pixels")
  endif()
  install(FILES ${icon}
          DESTINATION ${QZ_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QZ_PACKAGE_NAME}.png)
endforeach()

# The Debian package of the same files, with its copyright and changelog.
include(${CMAKE_CURRENT_LIST_DIR}/DebPackage.cmake)

# Last, so it is the install's last line: a launcher the shell cannot find is no use from a terminal.
install(CODE [=[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(qz_bin "${CMAKE_INSTALL_PREFIX}/bin")
    string(REPLACE ":" ";" qz_path "$ENV{PATH}")
    set(qz_on_path FALSE)
    foreach(d ${qz_path})
      if(d STREQUAL qz_bin OR d STREQUAL "${qz_bin}/")
        set(qz_on_path TRUE)
      endif()
    endforeach()
    if(NOT qz_on_path)
      # A user's ~/.profile from Debian's /etc/skel puts ~/.local/bin on PATH at login once it
      # exists (root's does not).
      set(qz_profile "$ENV{HOME}/.profile")
      set(qz_login FALSE)
      if(qz_bin STREQUAL "$ENV{HOME}/.local/bin" AND EXISTS "${qz_profile}")
        file(STRINGS "${qz_profile}" qz_adds REGEX "\\$HOME/\\.local/bin")
        if(qz_adds)
          set(qz_login TRUE)
        endif()
      endif()
      if(qz_login)
        set(qz_what "your ~/.profile adds it at your next login: log out and in again")
      else()
        set(qz_what "add it: put  export PATH=\"${qz_bin}:$PATH\"  in ~/.profile and log in again")
      endif()
      message(STATUS "Note: ${qz_bin} is not on your PATH, so a terminal does not find quarvine-zelbrik yet; "
        "${qz_what}, or start it as ${qz_bin}/quarvine-zelbrik.")
    endif()
  endif()
]=])

# The uninstall: what install_manifest.txt says the last install put in place, then the program's
# own folder once empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DQZ_MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DQZ_OWN_DIR=${QZ_PACKAGE_NAME} -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  VERBATIM)
