# Read by CTest (see OratelleTestSuites.cmake): adds one test per suite of the program named by
# the oratelle_suites_* variables. The list is written again whenever the program is newer.
set(program "${oratelle_suites_program}")
set(label "${oratelle_suites_label}")
set(environment "QT_QPA_PLATFORM=${oratelle_suites_platform}")
if(NOT EXISTS "${program}")
  # Not built: a test that fails and says so.
  add_test("${label}.NOT_BUILT" "${program}")
  return()
endif()
if(NOT EXISTS "${oratelle_suites_list}" OR "${program}" IS_NEWER_THAN "${oratelle_suites_list}")
  execute_process(
    COMMAND "${oratelle_suites_cmake}" -E env "${environment}" "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${oratelle_suites_directory}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result
    TIMEOUT 60)
  set(tests "")
  if(NOT result EQUAL 0)
    # The listing failed: a test that runs it again shows why.
    string(APPEND tests "add_test([==[${label}.LISTING]==] [==[${program}]==] --gtest_list_tests)\n")
    string(APPEND tests "set_tests_properties([==[${label}.LISTING]==] PROPERTIES ENVIRONMENT [==[${environment}]==])\n")
  else()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # Suites start their line and end with a dot ("Suite." or "Suite/0.  # TypeParam = T");
      # their cases are indented.
      if(line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
        set(suite "${CMAKE_MATCH_1}")
        set(name "${label}.${suite}")
        string(APPEND tests "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n")
        string(APPEND tests "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY "
                            "[==[${oratelle_suites_directory}]==] ENVIRONMENT [==[${environment}]==] "
                            "LABELS [==[${label}]==])\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${oratelle_suites_list}" "${tests}")
endif()
include("${oratelle_suites_list}")
