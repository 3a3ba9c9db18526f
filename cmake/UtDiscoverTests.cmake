# Registers every test case of a UnitTestBase module as a CTest test of its
# own, discovered when ctest runs by asking the runner for its list (in the
# manner of gtest_discover_tests with DISCOVERY_MODE PRE_TEST).
#
#   ut_discover_tests(<module-target> RUNNER <runner-target> [PREFIX <text>] [ARGS ...])
#
# Installed with the HtmlToIp package for test modules of other projects
# (RUNNER UnitTestBase::ut-runner).
function(ut_discover_tests module)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "RUNNER;PREFIX" "ARGS")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${module}_discovered_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${module}_discover_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(_ut_runner \"$<TARGET_FILE:${arg_RUNNER}>\")
set(_ut_module \"$<TARGET_FILE:${module}>\")
set(_ut_prefix \"${arg_PREFIX}\")
set(_ut_args \"${arg_ARGS}\")
include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/UtDiscoverTestsScript.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
