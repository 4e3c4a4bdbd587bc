# The logged locations' paths in a plain and in a cached build: the probe compiled four ways
# with the options every source gets, by this build's compiler and by clang, which the fuzz
# build uses.
find_program(ZCFG7_CCACHE ccache)
find_program(ZCFG7_CLANGXX clang++)
string(REPLACE ";" "|" location_options "${ZCFG7_LOCATION_OPTIONS}")
set(location_compilers ${CMAKE_CXX_COMPILER})
if(ZCFG7_CLANGXX)
  list(APPEND location_compilers ${ZCFG7_CLANGXX})
endif()
string(REPLACE ";" "|" location_compilers "${location_compilers}")
add_test(NAME common:source_locations COMMAND ${CMAKE_COMMAND}
  "-DCOMPILERS=${location_compilers}" -DCCACHE=${ZCFG7_CCACHE} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
  -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/source_locations
  "-DOPTIONS=${location_options}" -P ${CMAKE_CURRENT_SOURCE_DIR}/common/source_locations.cmake)
set_tests_properties(common:source_locations PROPERTIES TIMEOUT 120)
