# The function morvane_debian_source, shared by the dependencies of both
# systems (cmake/dependencies.cmake, cmake/httplib.cmake).
include_guard(GLOBAL)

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
