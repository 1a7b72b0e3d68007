# The zip a Windows user downloads: the program, stripped, and a short text on what it changes and
# how to undo it (with Windows line ends, for Notepad), which begins by saying which Windows the
# zip is for and which to pick otherwise. scripts/build-windows.sh copies it to dist/.
set(QZ_PACKAGE_NAME QuarvineZelbrik-${QZ_VERSION_TEXT}-win${QZ_WINDOWS_BITS})
if(QZ_WINDOWS_BITS EQUAL 32)
  set(QZ_PACKAGE_FOR "32-bit, Windows XP SP2 and later")
  set(QZ_PACKAGE_WHICH [=[This is the 32-bit program. It is for Windows XP with Service Pack 2 or later, for
every 32-bit Windows (XP, Vista, 7, 8, 8.1, 10), and for Windows 10 and 11 on ARM. It runs on
64-bit Windows too, where it changes the same (64-bit) registry entries; there the 64-bit zip,
QuarvineZelbrik-@QZ_VERSION_TEXT@-win64.zip, is the one to pick.]=])
  set(QZ_PACKAGE_RIGHTS [=[It asks Windows for the highest rights its user has: on Windows Vista and later an
administrator gets the prompt for administrator rights when it starts, a standard user no prompt
(on Windows XP, start it from an administrator's account).
Administrator rights are needed]=])
  set(QZ_PACKAGE_APPDATA [=[on Windows XP for example
C:\Documents and Settings\you\Application Data\Quarvine Zelbrik\original-settings.reg, on later
Windows C:\Users\you\AppData\Roaming\Quarvine Zelbrik\original-settings.reg]=])
else()
  set(QZ_PACKAGE_FOR "64-bit, Windows 7 to 11")
  set(QZ_PACKAGE_WHICH [=[This is the 64-bit program, for 64-bit (x64) Windows 7, 8, 8.1, 10 and 11. For Windows XP,
for any 32-bit Windows, and for Windows on ARM, pick the 32-bit zip instead,
QuarvineZelbrik-@QZ_VERSION_TEXT@-win32.zip.]=])
  set(QZ_PACKAGE_RIGHTS [=[It asks Windows for the highest rights its user has: an administrator gets the prompt
for administrator rights when it starts, a standard user no prompt.
Administrator rights are needed]=])
  set(QZ_PACKAGE_APPDATA [=[for example C:\Users\you\AppData\Roaming\Quarvine Zelbrik\original-settings.reg]=])
endif()
string(CONFIGURE "${QZ_PACKAGE_WHICH}" QZ_PACKAGE_WHICH @ONLY)
string(LENGTH "Quarvine Zelbrik! ${QZ_VERSION_TEXT} for Windows (${QZ_PACKAGE_FOR})" QZ_PACKAGE_TITLE_LENGTH)
string(REPEAT "=" ${QZ_PACKAGE_TITLE_LENGTH} QZ_PACKAGE_UNDERLINE)
set(QZ_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(QZ_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${QZ_PACKAGE_NAME}.zip)
set(QZ_PACKAGE_TEXT ${CMAKE_BINARY_DIR}/package-text/README.txt)
# Windows line ends throughout, the lines of the values above included.
file(READ ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt QZ_PACKAGE_TEMPLATE)
string(CONFIGURE "${QZ_PACKAGE_TEMPLATE}" QZ_PACKAGE_TEXT_CONTENT @ONLY)
string(REPLACE "\r\n" "\n" QZ_PACKAGE_TEXT_CONTENT "${QZ_PACKAGE_TEXT_CONTENT}")
file(CONFIGURE OUTPUT ${QZ_PACKAGE_TEXT} CONTENT "${QZ_PACKAGE_TEXT_CONTENT}" @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt)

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
