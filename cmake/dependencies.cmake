# The libraries Morvane builds on, as the targets ZLIB::ZLIB,
# morvane_deflate (libdeflate), morvane_pugixml (the XML parser) and, with
# the tests, GTest::gtest and GTest::gtest_main; on Linux, with the tests or the fuzz targets, also
# morvane_tinyxml, the classic XML library they compare the tool's reading
# and printing with (the program does not link it).
# Included before the project's own warning flags, so that code that is not
# ours is compiled with its own.
find_package(Threads REQUIRED)

if(NOT WIN32)
  # Debian's packages: zlib1g-dev, libdeflate-dev, libpugixml-dev, libtinyxml-dev, libgtest-dev.
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  add_library(morvane_deflate INTERFACE)
  target_link_libraries(morvane_deflate INTERFACE PkgConfig::LIBDEFLATE)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  add_library(morvane_pugixml INTERFACE)
  target_link_libraries(morvane_pugixml INTERFACE PkgConfig::PUGIXML)
  if(MORVANE_TESTS OR MORVANE_FUZZ)
    pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
    add_library(morvane_tinyxml INTERFACE)
    target_link_libraries(morvane_tinyxml INTERFACE PkgConfig::TINYXML)
  endif()
  if(MORVANE_TESTS)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

# Windows, cross-built with mingw-w64. zlib is Debian's libz-mingw-w64-dev,
# linked statically (the toolchain file asks for libz.a).
find_package(ZLIB REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)

# pugixml: one source file.
set(MORVANE_PUGIXML_SOURCE "" CACHE PATH
    "Unpacked pugixml source (default: Debian's, fetched into the build tree)")
morvane_debian_source(pugixml src/pugixml.hpp MORVANE_PUGIXML_SOURCE)
add_library(morvane_pugixml STATIC ${MORVANE_PUGIXML_SOURCE}/pugixml.cpp)
target_include_directories(morvane_pugixml SYSTEM PUBLIC ${MORVANE_PUGIXML_SOURCE})

# libdeflate, a C library, built as its own Makefile builds the static
# library: every file of lib/ and of the processor folders below it (each
# compiles to nothing on other processors), with its own flags.
enable_language(C)
set(MORVANE_LIBDEFLATE_SOURCE "" CACHE PATH
    "Unpacked libdeflate source (default: Debian's, fetched into the build tree)")
morvane_debian_source(libdeflate libdeflate.h MORVANE_LIBDEFLATE_SOURCE)
file(GLOB libdeflate_sources ${MORVANE_LIBDEFLATE_SOURCE}/lib/*.c
     ${MORVANE_LIBDEFLATE_SOURCE}/lib/*/*.c)
add_library(morvane_deflate STATIC ${libdeflate_sources})
set_target_properties(morvane_deflate PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_compile_options(morvane_deflate PRIVATE -O2 -fomit-frame-pointer)
target_include_directories(morvane_deflate SYSTEM PUBLIC ${MORVANE_LIBDEFLATE_SOURCE})

# GoogleTest compiled from Debian's googletest sources for the target.
if(MORVANE_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(MORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  add_subdirectory(${MORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
