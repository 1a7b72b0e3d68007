# `cmake --install <build> --prefix <dir>` lays the program out like a Linux desktop program:
#   bin/quarvine-zelbrik                      launcher on PATH, runs it in the user's Wine prefix
#   lib/quarvine-zelbrik/ProjetoZelbrik.exe.so the Winelib module
#   share/applications/quarvine-zelbrik.desktop
#   share/icons/hicolor/NxN/apps/quarvine-zelbrik.png
# Every path is relative to the prefix, and the launcher finds the module relative to itself,
# so the tree works wherever it is installed or moved (DESTDIR staging included).
set(QZ_INSTALL_BINDIR bin)
set(QZ_INSTALL_DATADIR share)
set(QZ_INSTALL_PROGDIR lib/quarvine-zelbrik)
set(QZ_PACKAGE_NAME quarvine-zelbrik)

# wineg++ writes name.exe (a launcher script of its own, bound to the build folder) next to
# name.exe.so; only the .exe.so is installed.
set(QZ_PROGRAM_FILE ProjetoZelbrik.exe.so)
install(PROGRAMS $<TARGET_FILE_DIR:ProjetoZelbrik>/${QZ_PROGRAM_FILE}
        DESTINATION ${QZ_INSTALL_PROGDIR})

file(RELATIVE_PATH QZ_PROGDIR_FROM_BINDIR
     /prefix/${QZ_INSTALL_BINDIR} /prefix/${QZ_INSTALL_PROGDIR})
configure_file(${CMAKE_SOURCE_DIR}/packaging/quarvine-zelbrik.in
               ${CMAKE_BINARY_DIR}/packaging/${QZ_PACKAGE_NAME} @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/${QZ_PACKAGE_NAME}
        DESTINATION ${QZ_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QZ_PACKAGE_NAME}.desktop
        DESTINATION ${QZ_INSTALL_DATADIR}/applications)

foreach(size 16 24 32 48)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/${size}.png
          DESTINATION ${QZ_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QZ_PACKAGE_NAME}.png)
endforeach()
