# The program's resources: the icon, the three form layouts, the banner's picture stream, the
# version information and the application manifest, all from app/ProjetoZelbrik.rc: Wine's wrc
# makes a .res for winegcc in the Winelib build, windres an object file in the Windows build.
# The picture stream (length byte, class name, 32-bit LE byte count, JFIF bytes) is packed at build time
# from assets/banner.jpg, so the layout names the asset and the JPEG stays an ordinary file.
set(QZ_BANNER_STREAM ${CMAKE_BINARY_DIR}/res/banner.stream)
add_custom_command(
  OUTPUT ${QZ_BANNER_STREAM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/pack_picture.sh TJPEGImage ${CMAKE_SOURCE_DIR}/assets/banner.jpg ${QZ_BANNER_STREAM}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/banner.jpg ${CMAKE_SOURCE_DIR}/tools/pack_picture.sh
  VERBATIM)

# assets/MAINICON.ico as app/ProjetoZelbrik.rc names it: in reverse for wrc, which reverses the
# images of an icon file, so that both builds hold them smallest first.
set(QZ_ICON ${CMAKE_BINARY_DIR}/res/mainicon.ico)
if(QZ_WINDOWS)
  set(QZ_ICON_ORDER "")
else()
  set(QZ_ICON_ORDER reversed)
endif()
add_custom_command(
  OUTPUT ${QZ_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/icon_resources.sh ${CMAKE_SOURCE_DIR}/assets/MAINICON.ico ${QZ_ICON} ${QZ_ICON_ORDER}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/MAINICON.ico ${CMAKE_SOURCE_DIR}/tools/icon_resources.sh
  VERBATIM)

# The form layouts app/ProjetoZelbrik.rc names.
set(QZ_LAYOUTS
  ${CMAKE_SOURCE_DIR}/ui/backup.dfm
  ${CMAKE_SOURCE_DIR}/ui/pQuarvineZELBRIK.dfm
  ${CMAKE_SOURCE_DIR}/ui/sobre.dfm)
set(QZ_RES_DEPENDS ${CMAKE_SOURCE_DIR}/app/ProjetoZelbrik.rc ${CMAKE_SOURCE_DIR}/app/ProjetoZelbrik.manifest
    ${QZ_ICON} ${QZ_BANNER_STREAM} ${QZ_LAYOUTS})
if(QZ_WINDOWS)
  set(QZ_RES ${CMAKE_BINARY_DIR}/res/ProjetoZelbrik.res.o)
  add_custom_command(
    OUTPUT ${QZ_RES}
    COMMAND ${CMAKE_RC_COMPILER} -I${CMAKE_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/res -O coff
            -o ${QZ_RES} ${CMAKE_SOURCE_DIR}/app/ProjetoZelbrik.rc
    DEPENDS ${QZ_RES_DEPENDS}
    VERBATIM)
else()
  set(QZ_RES ${CMAKE_BINARY_DIR}/res/ProjetoZelbrik.res)
  add_custom_command(
    OUTPUT ${QZ_RES}
    COMMAND ${WRC} --nostdinc -I${CMAKE_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/res -I/usr/include/wine/wine/windows
            -o ${QZ_RES} ${CMAKE_SOURCE_DIR}/app/ProjetoZelbrik.rc
    DEPENDS ${QZ_RES_DEPENDS}
    VERBATIM)
endif()
add_custom_target(qz_resources DEPENDS ${QZ_RES})

# winegcc links a .res file given on its command line into the module; the MinGW linker takes the
# resource object like any other.
function(qz_link_resources target)
  add_dependencies(${target} qz_resources)
  target_link_libraries(${target} PRIVATE ${QZ_RES})
endfunction()
