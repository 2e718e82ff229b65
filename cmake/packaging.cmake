# The Debian packages (make package, or cpack -G DEB in a build tree): `gudgeon`, the
# program with its manual page, its licence with the embedded font's notice, and the
# README; `gudgeon-window`, the window module that the program loads when a display is
# named. The program runs headless without it, so only the module's package depends on
# SDL and X11. Each package's Depends come from the shared libraries its files really link
# (dpkg-shlibdeps).
set(GUDGEON_CONSOLE_FONT_NOTICE "${PROJECT_SOURCE_DIR}/docs/console-font-copyright"
  CACHE FILEPATH "Copyright and licence notice of the embedded console font, shipped with it")
set(GUDGEON_FMT_NOTICE "${PROJECT_SOURCE_DIR}/docs/fmt-copyright"
  CACHE FILEPATH "Copyright and licence notice of the embedded code of the fmt library")
if(NOT EXISTS "${GUDGEON_CONSOLE_FONT_NOTICE}")
  message(FATAL_ERROR "The console font's notice ${GUDGEON_CONSOLE_FONT_NOTICE} is missing: "
                      "a binary with the font embedded must ship it.")
endif()
set(GUDGEON_PACKAGE_MAINTAINER "The gudgeon developers <maintainers@gudgeon.dev>"
  CACHE STRING "Maintainer named in the Debian packages: \"Name <address>\"")

# Debian looks for the licence in doc/<package>/copyright: the program's, then the font's and
# fmt's.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/LICENSE" "${GUDGEON_CONSOLE_FONT_NOTICE}" "${GUDGEON_FMT_NOTICE}")
set(copyright_file "${PROJECT_BINARY_DIR}/copyright")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" program_licence)
file(READ "${GUDGEON_CONSOLE_FONT_NOTICE}" font_notice)
file(READ "${GUDGEON_FMT_NOTICE}" fmt_notice)
file(WRITE "${copyright_file}.tmp" "gudgeon\n\n${program_licence}\n\n${font_notice}\n\n${fmt_notice}")
file(COPY_FILE "${copyright_file}.tmp" "${copyright_file}" ONLY_IF_DIFFERENT)
file(REMOVE "${copyright_file}.tmp")
install(FILES "${copyright_file}" "${PROJECT_SOURCE_DIR}/LICENSE"
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES "${GUDGEON_CONSOLE_FONT_NOTICE}" DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME console-font-copyright)
install(FILES "${GUDGEON_FMT_NOTICE}" DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME fmt-copyright)

# The README's screenshots stay in the source tree; the installed copy goes without them.
set(installed_readme "${PROJECT_BINARY_DIR}/README.md")
add_custom_command(OUTPUT "${installed_readme}"
  COMMAND "${CMAKE_COMMAND}" -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DOUTPUT=${installed_readme} -P ${PROJECT_SOURCE_DIR}/cmake/readme_for_install.cmake
  DEPENDS "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/cmake/readme_for_install.cmake"
  COMMENT "The README without its screenshots, to install")
add_custom_target(gudgeon_installed_readme ALL DEPENDS "${installed_readme}")
install(FILES "${installed_readme}" DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GUDGEON_PACKAGE_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME gudgeon)
# The first line of each is the synopsis; CPack indents the others itself.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "piston-pin positions of a slider-crank, plotted and tabulated
From the length of the connecting rod, the crank radius and an angular step,
gudgeon computes the gudgeon (piston) pin position of an in-line slider-crank
from top to bottom dead centre, plots it in a 640x480 window (or off screen),
reads off coordinates with the mouse, and writes the table to a report file.
Without the gudgeon-window package it runs headless only.")
if(GUDGEON_WINDOW)
  set(CPACK_COMPONENTS_ALL program window)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS gudgeon-window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME gudgeon-window)
  # The module is built against the program's own objects and refuses any other build's.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "gudgeon (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "desktop window for gudgeon, the slider-crank plotter
The module that gudgeon loads when a display is named: it shows the plot in a
resizable window and reads off coordinates with the mouse. Without it gudgeon
draws the plot off screen.")
  # Every package carries its own copyright and changelog; make install needs no second copy.
  set(window_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/gudgeon-window)
  install(FILES "${copyright_file}" "${changelog_gz}" DESTINATION ${window_docdir}
    COMPONENT window EXCLUDE_FROM_ALL)
else()
  set(CPACK_COMPONENTS_ALL program)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's files go where this build's messages and look-ups say they are: configure
# with -DCMAKE_INSTALL_PREFIX=/usr for a Debian package (the package preset does).
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
include(CPack)
