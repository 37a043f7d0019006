# The libraries Morvane builds on, as the targets ZLIB::ZLIB,
# morvane_deflate (libdeflate), morvane_pugixml (the XML parser),
# morvane_httplib (the HTTP server of `v`), morvane_squish (libsquish, the
# block texture codec), morvane_png (libpng) and, with
# the tests, GTest::gtest and GTest::gtest_main; on Linux, with the tests or the fuzz targets, also
# morvane_tinyxml, the classic XML library they compare the tool's reading
# and printing with (the program does not link it).
# Included before the project's own warning flags, so that code that is not
# ours is compiled with its own.
find_package(Threads REQUIRED)

# Debian's source package `package`, with Debian's patches (security fixes
# among them) applied as apt-get source unpacks it, fetched into the build
# tree once and never kept in the repository. Sets `variable` (a cache
# entry) to the folder that holds `marker`.
function(morvane_debian_source package marker variable)
  if(${variable})
    return()
  endif()
  set(fetch_dir ${CMAKE_BINARY_DIR}/${package}-source)
  file(GLOB unpacked LIST_DIRECTORIES true ${fetch_dir}/${package}-*/${marker})
  if(NOT unpacked)
    message(STATUS "Fetching Debian's ${package} source with apt-get source")
    file(MAKE_DIRECTORY ${fetch_dir})
    execute_process(COMMAND apt-get source -qq ${package}
                    WORKING_DIRECTORY ${fetch_dir}
                    RESULT_VARIABLE fetch_result
                    OUTPUT_QUIET
                    ERROR_VARIABLE fetch_errors)
    file(GLOB unpacked LIST_DIRECTORIES true ${fetch_dir}/${package}-*/${marker})
    if(NOT fetch_result EQUAL 0 OR NOT unpacked)
      message(FATAL_ERROR "apt-get source ${package} failed in ${fetch_dir}:\n${fetch_errors}\n"
                          "scripts/setup.sh adds the deb-src entry it needs")
    endif()
  endif()
  list(GET unpacked 0 found)
  get_filename_component(found_dir ${found} DIRECTORY)
  set(${variable} ${found_dir} CACHE PATH
      "Unpacked ${package} source (default: Debian's, fetched into the build tree)" FORCE)
endfunction()

# cpp-httplib, header only, from Debian's source package on both systems:
# Debian's binary package is a compiled library built with TLS and
# compression, which the server of `v` (loopback only, its own small
# responses) wants neither of; neither CPPHTTPLIB_OPENSSL_SUPPORT nor
# CPPHTTPLIB_ZLIB_SUPPORT nor CPPHTTPLIB_BROTLI_SUPPORT is defined.
set(MORVANE_HTTPLIB_SOURCE "" CACHE PATH
    "Unpacked cpp-httplib source (default: Debian's, fetched into the build tree)")
morvane_debian_source(cpp-httplib httplib.h MORVANE_HTTPLIB_SOURCE)
add_library(morvane_httplib INTERFACE)
target_include_directories(morvane_httplib SYSTEM INTERFACE ${MORVANE_HTTPLIB_SOURCE})
target_link_libraries(morvane_httplib INTERFACE Threads::Threads)
if(WIN32)
  target_link_libraries(morvane_httplib INTERFACE ws2_32)
endif()

if(NOT WIN32)
  # Debian's packages: zlib1g-dev, libdeflate-dev, libpugixml-dev, libsquish-dev, libpng-dev,
  # libtinyxml-dev, libgtest-dev.
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  add_library(morvane_deflate INTERFACE)
  target_link_libraries(morvane_deflate INTERFACE PkgConfig::LIBDEFLATE)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  add_library(morvane_pugixml INTERFACE)
  target_link_libraries(morvane_pugixml INTERFACE PkgConfig::PUGIXML)
  # libsquish: Debian's libsquish-dev.
  pkg_check_modules(SQUISH REQUIRED IMPORTED_TARGET libsquish)
  add_library(morvane_squish INTERFACE)
  target_link_libraries(morvane_squish INTERFACE PkgConfig::SQUISH)
  # libpng: Debian's libpng-dev.
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  add_library(morvane_png INTERFACE)
  target_link_libraries(morvane_png INTERFACE PkgConfig::PNG)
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

# libsquish, as its own CMakeLists.txt builds it for Windows: its sources
# without SSE (which it leaves off for WIN32) and without OpenMP (the
# program decodes on threads of its own).
set(MORVANE_SQUISH_SOURCE "" CACHE PATH
    "Unpacked libsquish source (default: Debian's, fetched into the build tree)")
morvane_debian_source(libsquish squish.h MORVANE_SQUISH_SOURCE)
add_library(morvane_squish STATIC
  ${MORVANE_SQUISH_SOURCE}/alpha.cpp ${MORVANE_SQUISH_SOURCE}/clusterfit.cpp
  ${MORVANE_SQUISH_SOURCE}/colourblock.cpp ${MORVANE_SQUISH_SOURCE}/colourfit.cpp
  ${MORVANE_SQUISH_SOURCE}/colourset.cpp ${MORVANE_SQUISH_SOURCE}/maths.cpp
  ${MORVANE_SQUISH_SOURCE}/rangefit.cpp ${MORVANE_SQUISH_SOURCE}/singlecolourfit.cpp
  ${MORVANE_SQUISH_SOURCE}/squish.cpp)
target_include_directories(morvane_squish SYSTEM PUBLIC ${MORVANE_SQUISH_SOURCE})

# libpng, a C library, from Debian's libpng1.6 source: the files its own
# CMakeLists.txt compiles on x86 without the SIMD folders (their code is
# used only where it is asked for), with the configuration header it
# ships prebuilt; over the static zlib.
set(MORVANE_PNG_SOURCE "" CACHE PATH
    "Unpacked libpng source (default: Debian's, fetched into the build tree)")
morvane_debian_source(libpng1.6 png.h MORVANE_PNG_SOURCE)
set(png_config_dir ${CMAKE_BINARY_DIR}/png-config)
configure_file(${MORVANE_PNG_SOURCE}/scripts/pnglibconf.h.prebuilt
               ${png_config_dir}/pnglibconf.h COPYONLY)
set(png_sources png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
    pngtrans pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM png_sources PREPEND ${MORVANE_PNG_SOURCE}/)
list(TRANSFORM png_sources APPEND .c)
add_library(morvane_png STATIC ${png_sources})
set_target_properties(morvane_png PROPERTIES C_STANDARD 99)
target_include_directories(morvane_png SYSTEM PUBLIC ${MORVANE_PNG_SOURCE} ${png_config_dir})
target_link_libraries(morvane_png PUBLIC ZLIB::ZLIB)

# GoogleTest compiled from Debian's googletest sources for the target.
if(MORVANE_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(MORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  add_subdirectory(${MORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
