# The Debian package (make package, or cpack -G DEB in the build tree): the program, its
# manual page, its licence with the embedded font's notice, and the README. The package's
# Depends come from the shared libraries the binary really links (dpkg-shlibdeps).
set(GUDGEON_CONSOLE_FONT_NOTICE "${PROJECT_SOURCE_DIR}/docs/console-font-copyright"
  CACHE FILEPATH "Copyright and licence notice of the embedded console font, shipped with it")
if(NOT EXISTS "${GUDGEON_CONSOLE_FONT_NOTICE}")
  message(FATAL_ERROR "The console font's notice ${GUDGEON_CONSOLE_FONT_NOTICE} is missing: "
                      "a binary with the font embedded must ship it.")
endif()
set(GUDGEON_PACKAGE_MAINTAINER "The gudgeon developers <gudgeon@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

# Debian looks for the licence in doc/<package>/copyright: the program's, then the font's.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/LICENSE" "${GUDGEON_CONSOLE_FONT_NOTICE}")
set(copyright_file "${PROJECT_BINARY_DIR}/copyright")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" program_licence)
file(READ "${GUDGEON_CONSOLE_FONT_NOTICE}" font_notice)
file(WRITE "${copyright_file}.tmp" "gudgeon\n\n${program_licence}\n\n${font_notice}")
file(COPY_FILE "${copyright_file}.tmp" "${copyright_file}" ONLY_IF_DIFFERENT)
file(REMOVE "${copyright_file}.tmp")
install(FILES "${copyright_file}" "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/README.md"
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES "${GUDGEON_CONSOLE_FONT_NOTICE}" DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME console-font-copyright)

# Debian wants the package's history beside its copyright, compressed; its top entry is the
# version being built.
set(changelog "${PROJECT_SOURCE_DIR}/docs/changelog")
file(STRINGS "${changelog}" changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^gudgeon \\(${PROJECT_VERSION}\\) ")
  message(WARNING "docs/changelog starts with \"${changelog_top}\", not an entry for "
                  "${PROJECT_VERSION}: add one before packaging this version.")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
find_program(GUDGEON_GZIP gzip REQUIRED)
set(changelog_gz "${PROJECT_BINARY_DIR}/changelog.gz")
add_custom_command(OUTPUT "${changelog_gz}"
  COMMAND "${GUDGEON_GZIP}" -9 -n -c "${changelog}" > "${changelog_gz}"
  DEPENDS "${changelog}"
  COMMENT "Compressing the changelog")
add_custom_target(gudgeon_changelog ALL DEPENDS "${changelog_gz}")
install(FILES "${changelog_gz}" DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gudgeon)
set(CPACK_PACKAGE_VENDOR "The gudgeon developers")
set(CPACK_PACKAGE_CONTACT "${GUDGEON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "piston-pin positions of a slider-crank, plotted and tabulated")
# CPack indents the lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "From the length of the connecting rod, the crank radius and an angular step,
gudgeon computes the gudgeon (piston) pin position of an in-line slider-crank
from top to bottom dead centre, plots it in a 640x480 window (or off screen),
reads off coordinates with the mouse, and writes the table to a report file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
include(CPack)
