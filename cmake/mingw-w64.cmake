# Shared part of the two mingw-w64 toolchain files: cross-builds a Windows
# console program with Debian's mingw-w64 compilers (the POSIX thread model,
# which std::thread needs), links every library statically so that
# morvane.exe needs nothing but Windows' own DLLs, and runs the programs it
# builds (tests, test discovery) under Wine.
#
# The including file sets MORVANE_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

set(CMAKE_C_COMPILER ${MORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static C and C++ runtimes and winpthreads; zlib is found as libz.a.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)

# The Wine prefix the tests run in; make test-windows shares one between
# both targets, so that Wine sets it up once.
set(MORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix in which the cross-built programs run")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${MORVANE_WINEPREFIX}")

# Wine shows the machine's root folder as drive Z:, so the tests name the
# source folder that way.
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(MORVANE_TEST_SOURCE_DIR "Z:${source_dir}" CACHE STRING
    "The source folder as the test programs name it")
