# Installing and packaging: the binary, its manual page, the README, docs/,
# the example archive and the licence (MIT, LICENSE), installed by
# `cmake --install` under CMAKE_INSTALL_PREFIX (or --prefix), and a Debian
# package made from the same install rules by `cpack -G DEB` (`make package`).
# The Windows build installs and zips its own set (package_windows.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/package_windows.cmake)
  return()
endif()

include(GNUInstallDirs)

install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as Debian's policy asks and man
# reads them; without gzip the page goes in as it is.
set(MORVANE_MANPAGE ${CMAKE_SOURCE_DIR}/docs/morvane.1)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(MORVANE_MANPAGE_GZ ${CMAKE_BINARY_DIR}/morvane.1.gz)
  add_custom_command(OUTPUT ${MORVANE_MANPAGE_GZ}
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${MORVANE_MANPAGE} > ${MORVANE_MANPAGE_GZ}
                     DEPENDS ${MORVANE_MANPAGE}
                     COMMENT "Compressing the manual page")
  add_custom_target(manpage ALL DEPENDS ${MORVANE_MANPAGE_GZ})
  install(FILES ${MORVANE_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${MORVANE_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents the README links to, beside it as in the source tree, and
# the archive its tour runs on.
file(GLOB MORVANE_DOCUMENTS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${MORVANE_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${CMAKE_SOURCE_DIR}/examples/demo.sds DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Debian looks for the licence of a package in its doc folder's copyright.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane team")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_PACKAGE_CONTACT "Morvane team <morvane-team@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "takes apart and rebuilds sds game resource archives")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvane lists the resources of an sds archive, extracts them into plain files \
with an XML stream map (or into one sds dump file) and creates a new archive from \
such a map or dump, so that every byte survives the round trip.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvane team <morvane-team@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries: read off the binary by dpkg-shlibdeps where it is
# installed (dpkg-dev), else those of Debian 12 that the binary links.
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libdeflate0 (>= 1.14), libpugixml1v5 (>= 1.13), zlib1g (>= 1:1.2.0)")
endif()
include(CPack)
