# Run by CTest (through the include file zcfg7_add_gtest_suites writes): lists the suites of
# zcfg7_exe and writes one test per suite into zcfg7_list. An executable that is missing or
# cannot list its tests gets one test that runs it, so the failure shows in the run instead of
# its tests passing unseen.
set(zcfg7_text "")
set(zcfg7_rc 1)
if(EXISTS "${zcfg7_exe}")
  execute_process(COMMAND "${zcfg7_exe}" --gtest_list_tests
    WORKING_DIRECTORY "${zcfg7_workdir}"
    OUTPUT_VARIABLE zcfg7_output RESULT_VARIABLE zcfg7_rc ERROR_QUIET TIMEOUT 60)
endif()

function(zcfg7_write_test name)
  set(args "")
  foreach(a IN LISTS ARGN)
    string(APPEND args " [==[${a}]==]")
  endforeach()
  set(props "")
  foreach(p IN LISTS zcfg7_properties)
    string(APPEND props " [==[${p}]==]")
  endforeach()
  # CTest runs this script without the project's policies, so no IN_LIST.
  string(REGEX REPLACE "^[^:]*:" "" suite "${name}")
  list(FIND zcfg7_waiting "${suite}" waiting_at)
  if(NOT waiting_at EQUAL -1)
    string(APPEND props " PROCESSORS 1")
  endif()
  set(text "add_test([==[${name}]==] [==[${zcfg7_exe}]==]${args})\n")
  string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${zcfg7_workdir}]==]${props})\n")
  set(zcfg7_text "${zcfg7_text}${text}" PARENT_SCOPE)
endfunction()

if(NOT zcfg7_rc EQUAL 0)
  zcfg7_write_test("${zcfg7_prefix}:listing" --gtest_list_tests)
else()
  string(REPLACE "\n" ";" zcfg7_lines "${zcfg7_output}")
  foreach(line IN LISTS zcfg7_lines)
    # A suite's line is its name and a dot, perhaps followed by the type of a typed suite;
    # the cases below it are indented, and gtest_main's greeting holds spaces.
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      zcfg7_write_test("${zcfg7_prefix}:${CMAKE_MATCH_1}" "--gtest_filter=${CMAKE_MATCH_1}.*")
    endif()
  endforeach()
endif()
file(WRITE "${zcfg7_list}" "${zcfg7_text}")
