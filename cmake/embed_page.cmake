# Turns the page's files into C++ data, so that the program serves its page
# from memory, offline, and the Windows zip stays one program. Run as a
# script at build time:
#   cmake -DPAGE_DIR=<folder> -DOUTPUT=<file.cpp> -P embed_page.cmake
# Writes every file below PAGE_DIR as a byte array and the table
# kPageAssets of {path from the folder with a leading '/', content type,
# bytes, size} that src/view/page_assets.h declares.
cmake_minimum_required(VERSION 3.20)

# The content type of each kind of file the page may hold; a file of
# another kind stops the build, so that none is served under a guess.
set(type_html "text/html; charset=utf-8")
set(type_js "text/javascript; charset=utf-8")
set(type_css "text/css; charset=utf-8")
set(type_svg "image/svg+xml")
set(type_png "image/png")

file(GLOB_RECURSE files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(SORT files)
set(arrays "")
set(rows "")
set(index 0)
foreach(file ${files})
  get_filename_component(extension ${file} LAST_EXT)
  string(SUBSTRING "${extension}" 1 -1 extension)
  if(NOT DEFINED type_${extension})
    message(FATAL_ERROR "embed_page: no content type for ${file}")
  endif()
  file(READ ${PAGE_DIR}/${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 16 bytes (80 characters), so that no line is too long for a compiler.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char kAsset${index}[] = {\n    ${bytes}0};\n")
  string(APPEND rows "    {\"/${file}\", \"${type_${extension}}\", kAsset${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Written by cmake/embed_page.cmake from src/view/page; do not edit.\n")
string(APPEND text "#include <cstddef>\n\n#include \"view/page_assets.h\"\n\n")
string(APPEND text "namespace morvane {\n\nnamespace {\n\n${arrays}\n}  // namespace\n\n")
string(APPEND text "const PageAsset kPageAssets[] = {\n${rows}};\n")
string(APPEND text "const size_t kPageAssetCount = ${index};\n\n}  // namespace morvane\n")
# Rewritten only when it changes, so that a build after touching nothing
# compiles nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT "${previous}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
