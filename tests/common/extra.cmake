# The logged locations' paths in a plain and in a cached build: the probe compiled four ways
# with the options every source gets.
find_program(ZCFG7_CCACHE ccache)
string(REPLACE ";" "|" location_options "${ZCFG7_LOCATION_OPTIONS}")
add_test(NAME common:source_locations COMMAND ${CMAKE_COMMAND}
  -DCOMPILER=${CMAKE_CXX_COMPILER} -DCCACHE=${ZCFG7_CCACHE} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
  -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/source_locations
  "-DOPTIONS=${location_options}" -P ${CMAKE_CURRENT_SOURCE_DIR}/common/source_locations.cmake)
set_tests_properties(common:source_locations PROPERTIES TIMEOUT 120)
