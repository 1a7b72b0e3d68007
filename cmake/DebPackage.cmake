# The Debian package: `cpack -G DEB --config <build>/CPackConfig.cmake` (scripts/build-deb.sh)
# makes quarvine-zelbrik_<version>-1_<arch>.deb of what cmake/Install.cmake installs, under /usr,
# with the copyright and changelog Debian asks for, depending on the Wine that runs it.
set(QZ_DEB_DOCDIR ${QZ_INSTALL_DATADIR}/doc/${QZ_PACKAGE_NAME})
set(QZ_DEB_MAINTAINER "Quarvine Zelbrik! maintainers <maintainers@quarvine.com.br>"
    CACHE STRING "The Maintainer field of the Debian package")

# Debian's changelog, compressed as dpkg wants it (no name or time in the gzip header, so the
# package is the same from the same sources).
set(QZ_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${QZ_DEB_CHANGELOG}
  COMMAND ${QZ_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${QZ_DEB_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(qz_deb_changelog ALL DEPENDS ${QZ_DEB_CHANGELOG})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${QZ_DEB_CHANGELOG}
        DESTINATION ${QZ_DEB_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${QZ_VERSION_TEXT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${QZ_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "start-up and Explorer registry tweaks for a Wine prefix")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Quarvine Zelbrik! is a small Windows utility that speeds up start-up and
Explorer by writing a fixed set of registry entries: on its one window the
user ticks the options wanted and presses "Optimize...". Before its first
change it saves the settings it can change, and
"quarvine-zelbrik --restore-originals" puts them back.
.
This package holds the program built with Wine's Winelib; it runs in the
user's Wine prefix.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.quarvine.com.br")
# The libraries the module links (libc, libjpeg) through dpkg-shlibdeps; Wine, which loads it, and
# its fonts (the program's Tahoma) by name: the launcher runs wine64's loader, wine gives wineserver.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "wine (>= 8.0~), wine64 (>= 8.0~), libwine (>= 8.0~), fonts-wine (>= 8.0~)")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
