# Included by ctest (see UtDiscoverTests.cmake): lists the module's test cases
# through the runner and adds one test per case, each run isolated. A
# cross-built runner runs through its emulator (Wine for Windows).
if(NOT EXISTS "${_ut_runner}" OR NOT EXISTS "${_ut_module}")
  add_test(ut_discovery_not_built "${CMAKE_COMMAND}" -E echo "build ut-runner and the module first")
  set_tests_properties(ut_discovery_not_built PROPERTIES WILL_FAIL TRUE)
  return()
endif()
execute_process(COMMAND ${_ut_emulator} "${_ut_runner}" --list "${_ut_module}"
  OUTPUT_VARIABLE _ut_out RESULT_VARIABLE _ut_rc)
if(NOT _ut_rc EQUAL 0)
  add_test(ut_discovery_failed "${CMAKE_COMMAND}" -E echo "ut-runner --list failed: ${_ut_rc}")
  set_tests_properties(ut_discovery_failed PROPERTIES WILL_FAIL TRUE)
  return()
endif()
string(REPLACE "\r" "" _ut_out "${_ut_out}")
string(REPLACE "\n" ";" _ut_lines "${_ut_out}")
foreach(_ut_line IN LISTS _ut_lines)
  if(_ut_line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\t")
    set(_ut_id "${CMAKE_MATCH_1}")
    add_test("${_ut_prefix}${_ut_id}" ${_ut_emulator} "${_ut_runner}" --filter "${_ut_id}" ${_ut_args} "${_ut_module}")
    set_tests_properties("${_ut_prefix}${_ut_id}" PROPERTIES
      LABELS suite
      SKIP_REGULAR_EXPRESSION "0 passed, 0 failed, 1 skipped"
      FAIL_REGULAR_EXPRESSION "0 passed, 0 failed, 0 skipped")
  endif()
endforeach()
