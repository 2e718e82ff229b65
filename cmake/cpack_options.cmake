# Read by cpack. A Debian package holds files under /usr only, and the program names its
# module folder as configured, so a package of a build for another prefix is wrong twice.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(WARNING "This build is configured for ${CPACK_PACKAGING_INSTALL_PREFIX}, not /usr, "
                  "where Debian packages keep their files. make package builds them from "
                  "the package preset, configured for /usr.")
endif()
