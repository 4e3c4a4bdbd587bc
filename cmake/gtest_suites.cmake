# One CTest test per GoogleTest suite: each runs the suite's cases in one process of the test
# executable. A process per case spent most of the test run starting processes (loading the
# executable, Qt's start-up, the first fonts) rather than testing; the cases of a suite were
# written to run together, as they do when the executable runs on its own.
#
# zcfg7_add_gtest_suites(<target> NAME_PREFIX <prefix> [PROPERTIES <name> <value> ...]
#                        [WAITING <suite> ...])
# The tests are named "<prefix>:<suite>" (two executables may hold suites of one name) and
# listed when CTest runs, from the executable built then, as gtest_discover_tests does in
# its PRE_TEST mode: a new executable is listed again, an unchanged one is not (nor are
# unchanged properties: this file is written again only when they change). The WAITING
# suites take one CTest slot (PROCESSORS 1), whatever PROPERTIES give the others.
set(ZCFG7_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites_list.cmake)

function(zcfg7_add_gtest_suites target)
  cmake_parse_arguments(arg "" "NAME_PREFIX" "PROPERTIES;WAITING" ${ARGN})
  set(properties "")
  foreach(item IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(waiting "")
  foreach(item IN LISTS arg_WAITING)
    string(APPEND waiting " [==[${item}]==]")
  endforeach()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"set(zcfg7_exe [==[$<TARGET_FILE:${target}>]==])
set(zcfg7_list [==[${base}.cmake]==])
if(NOT EXISTS \"\${zcfg7_list}\" OR \"\${zcfg7_exe}\" IS_NEWER_THAN \"\${zcfg7_list}\"
   OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${zcfg7_list}\")
  set(zcfg7_prefix [==[${arg_NAME_PREFIX}]==])
  set(zcfg7_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(zcfg7_properties${properties})
  set(zcfg7_waiting${waiting})
  include([==[${ZCFG7_GTEST_SUITES_SCRIPT}]==])
endif()
include(\"\${zcfg7_list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
