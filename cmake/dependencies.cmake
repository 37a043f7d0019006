# The libraries Morvane builds on, as the targets ZLIB::ZLIB,
# morvane_deflate (libdeflate), morvane_pugixml (the XML parser),
# morvane_squish and morvane_png (the images) and, with
# the tests, GTest::gtest and GTest::gtest_main; on Linux, with the tests or the fuzz targets, also
# morvane_tinyxml, the classic XML library they compare the tool's reading
# and printing with (the program does not link it).
# Included before the project's own warning flags, so that code that is not
# ours is compiled with its own.
find_package(Threads REQUIRED)

# The image module's libraries on Linux, as the targets morvane_squish (DXT
# and BC4/BC5 blocks) and morvane_png (libpng): Debian's libsquish-dev,
# found by its header and library, and libpng-dev.
if(NOT WIN32)
  find_path(MORVANE_SQUISH_INCLUDE_DIR squish.h REQUIRED)
  find_library(MORVANE_SQUISH_LIBRARY squish REQUIRED)
  add_library(morvane_squish INTERFACE)
  target_include_directories(morvane_squish SYSTEM INTERFACE ${MORVANE_SQUISH_INCLUDE_DIR})
  target_link_libraries(morvane_squish INTERFACE ${MORVANE_SQUISH_LIBRARY})
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
  add_library(morvane_png INTERFACE)
  target_link_libraries(morvane_png INTERFACE PkgConfig::LIBPNG)
endif()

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

# The image module's libraries on Windows, morvane_squish and morvane_png,
# compiled as static libraries from Debian's libsquish and libpng1.6
# source packages.
#
# libsquish: its nine sources with their own plain float code
# (SQUISH_USE_SSE stays 0, as in Debian's own build), without OpenMP, which
# this version does not use. The 32-bit target computes its floats in SSE
# registers too, as every 64-bit build does, so that x87's wider
# intermediates do not fit other blocks than Linux fits.
set(MORVANE_SQUISH_SOURCE "" CACHE PATH
    "Unpacked libsquish source (default: Debian's, fetched into the build tree)")
morvane_debian_source(libsquish squish.h MORVANE_SQUISH_SOURCE)
set(squish_sources alpha.cpp clusterfit.cpp colourblock.cpp colourfit.cpp colourset.cpp
    maths.cpp rangefit.cpp singlecolourfit.cpp squish.cpp)
list(TRANSFORM squish_sources PREPEND ${MORVANE_SQUISH_SOURCE}/)
add_library(morvane_squish STATIC ${squish_sources})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_compile_options(morvane_squish PRIVATE -msse2 -mfpmath=sse)
endif()
target_include_directories(morvane_squish SYSTEM PUBLIC ${MORVANE_SQUISH_SOURCE})

# libpng: the library's own sources (not its tests, tools or the processor
# folders, whose code its default configuration leaves off), with the
# configuration header it ships prebuilt for builds without its scripts,
# on the static zlib above.
set(MORVANE_LIBPNG_SOURCE "" CACHE PATH
    "Unpacked libpng1.6 source (default: Debian's, fetched into the build tree)")
morvane_debian_source(libpng1.6 png.h MORVANE_LIBPNG_SOURCE)
set(libpng_config_dir ${CMAKE_BINARY_DIR}/libpng-config)
configure_file(${MORVANE_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt
               ${libpng_config_dir}/pnglibconf.h COPYONLY)
set(libpng_sources png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM libpng_sources PREPEND ${MORVANE_LIBPNG_SOURCE}/)
add_library(morvane_png STATIC ${libpng_sources})
set_target_properties(morvane_png PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_include_directories(morvane_png SYSTEM PUBLIC ${MORVANE_LIBPNG_SOURCE} ${libpng_config_dir})
target_link_libraries(morvane_png PUBLIC ZLIB::ZLIB)
