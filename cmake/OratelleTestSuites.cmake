# Registers a GoogleTest program with CTest as one test per suite: `<label>.<Suite>` runs the
# program with --gtest_filter=<Suite>.*. A process per suite rather than per case: starting a
# test process costs about 0.4 s under the sanitizers, over a thousand times in CI. The suites
# are listed from the program when CTest runs (after the build), as GoogleTest's PRE_TEST
# discovery lists cases; run one case with the program itself and --gtest_filter.
#
#   oratelle_add_test_suites(test_core LABEL core PLATFORM offscreen)
#   ctest -R '^core\.ClockTest$'     # one suite
#   ctest -L '^core$'                # the program's suites
function(oratelle_add_test_suites target)
  cmake_parse_arguments(ARG "" "LABEL;PLATFORM" "" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(oratelle_suites_program [==[$<TARGET_FILE:${target}>]==])
set(oratelle_suites_label [==[${ARG_LABEL}]==])
set(oratelle_suites_platform [==[${ARG_PLATFORM}]==])
set(oratelle_suites_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(oratelle_suites_list [==[${list_file}]==])
set(oratelle_suites_cmake [==[${CMAKE_COMMAND}]==])
include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/OratelleTestSuitesAdd.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
