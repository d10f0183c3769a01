# Conventions shared by every folder:
#  - src/<area>/*.cpp go into the App library (see src/CMakeLists.txt);
#  - tests/<area>/*.cpp become one GoogleTest program `test_<area>`, linking the tests' shared
#    support (tests/support, TestSupport) and their main() (TestMain);
#  - bench/<area>/*.cpp become one Google Benchmark program `bench_<area>`, linking the
#    benchmarks' helpers (bench/support, BenchSupport);
#  - a folder with its own CMakeLists.txt is added as it is instead.

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, except those named after EXCEPT.
function(oratelle_add_subdirectories dir)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST ARG_EXCEPT)
      continue()
    endif()
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# oratelle_add_test_suite(NAME SOURCES... [LIBS ...])
function(oratelle_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE App TestMain GTest::gtest GTest::gmock ${ARG_LIBS})
  target_compile_definitions(test_${name} PRIVATE ORATELLE_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# oratelle_add_bench(NAME SOURCES... [LIBS ...])
function(oratelle_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE App BenchSupport benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
  target_compile_definitions(bench_${name} PRIVATE ORATELLE_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}")
endfunction()

# Folders named in ORATELLE_GLOB_SKIP (support, fixtures, data) are passed over.
# Globs DIR/<area>/*.cpp into one program per area unless the area has its own CMakeLists.txt.
function(oratelle_glob_programs kind)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${child}")
    if(NOT IS_DIRECTORY "${path}" OR child IN_LIST ORATELLE_GLOB_SKIP)
      continue()
    endif()
    if(EXISTS "${path}/CMakeLists.txt")
      add_subdirectory(${child})
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${path}/*.cpp")
    if(NOT sources)
      continue()
    endif()
    if(kind STREQUAL "test")
      oratelle_add_test_suite(${child} SOURCES ${sources})
    else()
      oratelle_add_bench(${child} SOURCES ${sources})
    endif()
  endforeach()
endfunction()

set(ORATELLE_GLOB_SKIP support fixtures data testdata)
