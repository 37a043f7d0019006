# The Windows package, `make package-windows`: morvane-<version>-win64.zip
# (or -win32.zip) with morvane.exe, the README, Morvane's own licence
# (LICENSE.txt), the licence texts of what is linked in and the manual page
# as plain text at the top of the zip; the documents in docs\ and the example
# archive in examples\. Text files get
# Windows line ends, so that every editor there shows them as written.
set(MORVANE_PACKAGE_TEXT ${CMAKE_BINARY_DIR}/package-text)

# The manual page as it reads in a terminal, without overstriking.
find_program(GROFF_PROGRAM groff)
set(manual ${MORVANE_PACKAGE_TEXT}/morvane.txt)
add_custom_command(OUTPUT ${manual}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANE_PACKAGE_TEXT}
  COMMAND sh -c "${GROFF_PROGRAM} -man -Tascii -P-c -P-b -P-o -P-u \"$0\" | sed 's/$/\\r/' > \"$1\""
          ${CMAKE_SOURCE_DIR}/docs/morvane.1 ${manual}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/morvane.1
  COMMENT "Formatting the manual page as text"
  VERBATIM)

# morvane.exe carries zlib, libdeflate, pugixml, libsquish, libpng, the C++ runtime and the mingw-w64
# runtime (winpthreads among it) linked in: their licences go with it, from
# the copyright files of the Debian packages they were built from.
set(licences ${MORVANE_PACKAGE_TEXT}/LICENCES.txt)
set(licence_sources
    /usr/share/doc/libz-mingw-w64-dev/copyright
    ${MORVANE_LIBDEFLATE_SOURCE}/debian/copyright
    ${MORVANE_PUGIXML_SOURCE}/../debian/copyright
    ${MORVANE_SQUISH_SOURCE}/debian/copyright
    ${MORVANE_LIBPNG_SOURCE}/debian/copyright
    /usr/share/doc/gcc-mingw-w64-base/copyright
    /usr/share/doc/mingw-w64-common/copyright)
add_custom_command(OUTPUT ${licences}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANE_PACKAGE_TEXT}
  COMMAND sh -c "for f in \"$@\"; do echo \"==== $f\"; echo; cat \"$f\"; echo; done | sed 's/$/\\r/' > \"$0\""
          ${licences} ${licence_sources}
  DEPENDS ${licence_sources}
  COMMENT "Collecting the licence texts"
  VERBATIM)

set(licence ${MORVANE_PACKAGE_TEXT}/LICENSE.txt)
add_custom_command(OUTPUT ${licence}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANE_PACKAGE_TEXT}
  COMMAND sh -c "sed 's/$/\\r/' \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/LICENSE ${licence}
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE
  VERBATIM)

set(readme ${MORVANE_PACKAGE_TEXT}/README.md)
add_custom_command(OUTPUT ${readme}
  COMMAND sh -c "sed 's/$/\\r/' \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/README.md ${readme}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md
  VERBATIM)
# The documents the README links to, in docs\ as in the source tree (the
# texts with Windows line ends, the pictures as they are), and the archive
# of the README's tour in examples\.
file(GLOB document_sources ${CMAKE_SOURCE_DIR}/docs/*.md)
set(documents)
foreach(source ${document_sources})
  get_filename_component(name ${source} NAME)
  set(document ${MORVANE_PACKAGE_TEXT}/docs/${name})
  add_custom_command(OUTPUT ${document}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANE_PACKAGE_TEXT}/docs
    COMMAND sh -c "sed 's/$/\\r/' \"$0\" > \"$1\"" ${source} ${document}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND documents ${document})
endforeach()
file(GLOB pictures ${CMAKE_SOURCE_DIR}/docs/*.png)
add_custom_target(package_texts ALL DEPENDS ${manual} ${licence} ${licences} ${readme} ${documents})

install(TARGETS morvane RUNTIME DESTINATION .)
install(FILES ${readme} ${licence} ${licences} ${manual} DESTINATION .)
install(FILES ${documents} ${pictures} DESTINATION docs)
install(FILES ${CMAKE_SOURCE_DIR}/examples/demo.sds DESTINATION examples)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(MORVANE_WINDOWS_FLAVOUR win64)
else()
  set(MORVANE_WINDOWS_FLAVOUR win32)
endif()
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane team")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME morvane-${PROJECT_VERSION}-${MORVANE_WINDOWS_FLAVOUR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
