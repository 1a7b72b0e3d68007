# The zip a Windows user downloads: the program, stripped, and a short text on what it changes and
# how to undo it (with Windows line ends, for Notepad). scripts/build-windows.sh copies it to dist/.
set(QZ_PACKAGE_NAME QuarvineZelbrik-${QZ_VERSION_TEXT}-win64)
set(QZ_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(QZ_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${QZ_PACKAGE_NAME}.zip)
set(QZ_PACKAGE_TEXT ${CMAKE_BINARY_DIR}/package-text/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${QZ_PACKAGE_TEXT} @ONLY NEWLINE_STYLE CRLF)

find_program(QZ_ZIP zip REQUIRED)
add_custom_command(
  OUTPUT ${QZ_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QZ_PACKAGE_DIR} ${QZ_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QZ_PACKAGE_DIR}
  COMMAND ${QZ_STRIP} -o ${QZ_PACKAGE_DIR}/ProjetoZelbrik.exe $<TARGET_FILE:ProjetoZelbrik>
  COMMAND ${CMAKE_COMMAND} -E copy ${QZ_PACKAGE_TEXT} ${QZ_PACKAGE_DIR}/README.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${QZ_PACKAGE_DIR} ${QZ_ZIP} -q -X -9 ${QZ_PACKAGE_ZIP} ProjetoZelbrik.exe README.txt
  DEPENDS ProjetoZelbrik ${QZ_PACKAGE_TEXT}
  VERBATIM)
add_custom_target(qz_package ALL DEPENDS ${QZ_PACKAGE_ZIP})
