# Compiles the probe the way a plain build does and the way the compiler cache does (with the
# Makefile's CCACHE_BASEDIR and its paths made relative), each on its own and through an
# include as the source batches do, and checks that __FILE__ names the probe by its path below
# the source root in all four.
#   cmake -DCOMPILERS=<compilers joined by |> -DCCACHE=... -DSOURCE_DIR=... -DBUILD_DIR=...
#         -DWORK_DIR=... -DOPTIONS=<options joined by |> -P source_locations.cmake
string(REPLACE "|" ";" options "${OPTIONS}")
string(REPLACE "|" ";" compilers "${COMPILERS}")
set(probe tests/common/data/location_probe.cpp)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/batch.cpp "#include \"${probe}\"\n")

if(NOT CCACHE)
  message(FATAL_ERROR "ccache is missing: the cached build cannot be checked")
endif()

set(failures "")
foreach(compiler ${compilers})
  get_filename_component(compiler_name ${compiler} NAME)
  foreach(launcher plain cached)
    foreach(form file batch)
      if(form STREQUAL "file")
        set(source ${SOURCE_DIR}/${probe})
      else()
        set(source ${WORK_DIR}/batch.cpp)
      endif()
      set(object ${WORK_DIR}/${compiler_name}_${launcher}_${form}.o)
      set(what "${compiler_name} ${launcher} ${form}")
      if(launcher STREQUAL "plain")
        set(command ${compiler})
      else()
        # A cache of its own, so that the compiler runs on the rewritten command.
        set(command ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${SOURCE_DIR} CCACHE_NOHASHDIR=1
          CCACHE_DIR=${WORK_DIR}/cache ${CCACHE} ${compiler})
      endif()
      execute_process(COMMAND ${command} ${options} -I${SOURCE_DIR} -c ${source} -o ${object}
        WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE result ERROR_VARIABLE errors)
      if(NOT result EQUAL 0)
        list(APPEND failures "${what}: the compiler failed: ${errors}")
        continue()
      endif()
      file(STRINGS ${object} found REGEX "location-probe<")
      string(REGEX REPLACE ".*location-probe<([^>]*)>.*" "\\1" path "${found}")
      if(NOT path STREQUAL probe)
        list(APPEND failures "${what}: __FILE__ is '${path}', not '${probe}'")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "__FILE__ names ${probe} in plain and cached builds of ${compilers}")
