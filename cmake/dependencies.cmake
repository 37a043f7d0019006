# The libraries Morvane builds on, as the targets morvane_zlib,
# morvane_tinyxml and (with the tests) GTest::gtest and GTest::gtest_main.
# Included before the project's own warning flags, so that code that is not
# ours is compiled with its own.
find_package(Threads REQUIRED)

if(NOT WIN32)
  # Debian's packages: zlib1g-dev, libtinyxml-dev, libgtest-dev.
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
  add_library(morvane_tinyxml INTERFACE)
  target_link_libraries(morvane_tinyxml INTERFACE PkgConfig::TINYXML)
  if(MORVANE_TESTS)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

# Windows, cross-built with mingw-w64. zlib is Debian's libz-mingw-w64-dev,
# linked statically (the toolchain file asks for libz.a).
find_package(ZLIB REQUIRED)

# TinyXML from Debian's source package, with Debian's patches (security
# fixes among them) applied as apt-get source unpacks it. It is fetched
# into the build tree once and never kept in the repository.
set(MORVANE_TINYXML_SOURCE "" CACHE PATH
    "Unpacked TinyXML source (default: Debian's, fetched into the build tree)")
if(NOT MORVANE_TINYXML_SOURCE)
  set(fetch_dir ${CMAKE_BINARY_DIR}/tinyxml-source)
  file(GLOB unpacked LIST_DIRECTORIES true ${fetch_dir}/tinyxml-*/tinyxml.h)
  if(NOT unpacked)
    message(STATUS "Fetching Debian's tinyxml source with apt-get source")
    file(MAKE_DIRECTORY ${fetch_dir})
    execute_process(COMMAND apt-get source -qq tinyxml
                    WORKING_DIRECTORY ${fetch_dir}
                    RESULT_VARIABLE fetch_result
                    OUTPUT_QUIET
                    ERROR_VARIABLE fetch_errors)
    file(GLOB unpacked LIST_DIRECTORIES true ${fetch_dir}/tinyxml-*/tinyxml.h)
    if(NOT fetch_result EQUAL 0 OR NOT unpacked)
      message(FATAL_ERROR "apt-get source tinyxml failed in ${fetch_dir}:\n${fetch_errors}\n"
                          "scripts/setup-windows.sh adds the deb-src entry it needs")
    endif()
  endif()
  list(GET unpacked 0 header)
  get_filename_component(source_dir ${header} DIRECTORY)
  set(MORVANE_TINYXML_SOURCE ${source_dir} CACHE PATH
      "Unpacked TinyXML source (default: Debian's, fetched into the build tree)" FORCE)
endif()
add_library(morvane_tinyxml STATIC
  ${MORVANE_TINYXML_SOURCE}/tinyxml.cpp
  ${MORVANE_TINYXML_SOURCE}/tinyxmlparser.cpp
  ${MORVANE_TINYXML_SOURCE}/tinyxmlerror.cpp
  ${MORVANE_TINYXML_SOURCE}/tinystr.cpp)
# As Debian builds it: with the standard library's strings.
target_compile_definitions(morvane_tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(morvane_tinyxml SYSTEM PUBLIC ${MORVANE_TINYXML_SOURCE})

# GoogleTest compiled from Debian's googletest sources for the target.
if(MORVANE_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(MORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  add_subdirectory(${MORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
