# cpp-httplib, the HTTP server under `v`, as the target morvane_httplib:
# its single header from Debian's source package cpp-httplib on both
# systems. Debian's binary package is a compiled library built with TLS and
# compression, which a server on the loopback address that answers with its
# own small responses wants neither of, so none of
# CPPHTTPLIB_OPENSSL_SUPPORT, CPPHTTPLIB_ZLIB_SUPPORT or
# CPPHTTPLIB_BROTLI_SUPPORT is defined. Windows adds its sockets (ws2_32).
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)

set(MORVANE_HTTPLIB_SOURCE "" CACHE PATH
    "Unpacked cpp-httplib source (default: Debian's, fetched into the build tree)")
morvane_debian_source(cpp-httplib httplib.h MORVANE_HTTPLIB_SOURCE)
add_library(morvane_httplib INTERFACE)
target_include_directories(morvane_httplib SYSTEM INTERFACE ${MORVANE_HTTPLIB_SOURCE})
target_link_libraries(morvane_httplib INTERFACE Threads::Threads)
if(WIN32)
  target_link_libraries(morvane_httplib INTERFACE ws2_32)
endif()
