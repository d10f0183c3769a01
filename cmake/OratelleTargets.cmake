# Conventions shared by every folder:
#  - src/<area>/ is two shared libraries: `<area>` (every source outside a ui/ folder) and,
#    where the area has widgets, `<area>_ui` (every source under a ui/ folder at any depth);
#    src/<area>/CMakeLists.txt declares them with oratelle_area();
#  - tests/<folder>/*.cpp become one GoogleTest program `test_<folder>`, linking the libraries
#    it tests, the tests' shared support (tests/support, TestSupport) and their main()
#    (TestMain);
#  - bench/<folder>/*.cpp become one Google Benchmark program `bench_<folder>`, linking the
#    libraries it measures and the benchmarks' helpers (bench/support, BenchSupport);
#  - a folder with its own CMakeLists.txt is added as it is instead (and is no part of the
#    area or program around it).

include("${CMAKE_CURRENT_LIST_DIR}/OratellePrecompiledHeaders.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/OratelleTestSuites.cmake")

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

# The sources (.cpp and .h) under DIR, without the folders below it that have a CMakeLists.txt
# of their own; OUT_MODEL gets those outside any ui/ folder, OUT_UI those under one.
function(oratelle_glob_area_sources dir out_model out_ui)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.cpp" "${dir}/*.h")
  file(GLOB_RECURSE own_lists RELATIVE "${dir}" "${dir}/*/CMakeLists.txt")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(subfolder "${list_file}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${subfolder}/")
  endforeach()
  set(model ${sources})
  list(FILTER model EXCLUDE REGEX "(^|/)ui/")
  set(ui ${sources})
  list(FILTER ui INCLUDE REGEX "(^|/)ui/")
  list(TRANSFORM model PREPEND "${dir}/")
  list(TRANSFORM ui PREPEND "${dir}/")
  set(${out_model} ${model} PARENT_SCOPE)
  set(${out_ui} ${ui} PARENT_SCOPE)
endfunction()

# One shared library of the app: built beside the program, installed into the app's own
# library folder, every symbol it uses resolved at link time (an undeclared dependency fails
# the link instead of the start). ORATELLE_SHARED_LIBRARIES lists them all for the check of
# what each loads (tests/architecture).
function(oratelle_add_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORATELLE_SHARED_LIBRARIES ${name})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME "oratelle_${name}"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
    INSTALL_RPATH "$ORIGIN"
    # No <name>_EXPORTS macro: nothing reads it, and the same definitions everywhere let the
    # targets share one precompiled header.
    DEFINE_SYMBOL "")
  if(ORATELLE_NO_UNDEFINED_LINK)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION "${ORATELLE_INSTALL_PKGLIBDIR}")
endfunction()

# Fails unless every name in ARGN is a library defined before (an area below this one);
# with NO_UI, also when one of them is a widget layer.
function(oratelle_check_dependencies owner kind)
  foreach(dependency IN LISTS ARGN)
    if(NOT TARGET ${dependency})
      message(FATAL_ERROR "${owner}: ${kind} ${dependency} is not a library of a lower area")
    endif()
    if(kind STREQUAL "DEPENDS" AND dependency MATCHES "_ui$")
      message(FATAL_ERROR "${owner}: a model library links no widget layer (${dependency})")
    endif()
  endforeach()
endfunction()

# oratelle_area(AREA
#   [DEPENDS <lower areas>...]           model libraries of lower areas the model uses
#   [LIBS <libraries>...]                Qt modules and packages the model's headers use
#   [PRIVATE_LIBS <libraries>...]        packages only the model's sources use
#   [UI_DEPENDS <lower area_ui>...]      widget layers (and models) of lower areas the widgets use
#   [UI_LIBS <libraries>...])            what else the widgets use (Qt Widgets always)
# Declares the libraries AREA and, when src/AREA has ui/ folders, AREA_ui from the sources of
# the calling folder. Dependencies point down only: each must be defined already.
function(oratelle_area area)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;PRIVATE_LIBS;UI_DEPENDS;UI_LIBS" ${ARGN})
  oratelle_check_dependencies(${area} DEPENDS ${ARG_DEPENDS})
  oratelle_check_dependencies(${area}_ui UI_DEPENDS ${ARG_UI_DEPENDS})
  oratelle_glob_area_sources("${CMAKE_CURRENT_SOURCE_DIR}" model_sources ui_sources)
  set_property(GLOBAL APPEND PROPERTY ORATELLE_SOURCES ${model_sources} ${ui_sources})
  if(NOT ui_sources AND (ARG_UI_DEPENDS OR ARG_UI_LIBS))
    message(FATAL_ERROR "${area}: widget options given, but src/${area} has no ui/ folder")
  endif()

  oratelle_add_shared_library(${area} ${model_sources})
  target_link_libraries(${area} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  oratelle_precompile_headers(${area} AREA)
  if(ui_sources)
    oratelle_add_shared_library(${area}_ui ${ui_sources})
    target_link_libraries(${area}_ui PUBLIC ${area} ${ARG_UI_DEPENDS} Qt6::Widgets ${ARG_UI_LIBS})
    oratelle_precompile_headers(${area}_ui AREA_UI)
  endif()
endfunction()

# Test programs build their own sources for a quick build; what they test keeps the build
# type's optimisation (-O3 in Release), and so do the benchmarks.
set(ORATELLE_TEST_OPTIMIZATION "-O1" CACHE STRING
    "Optimisation of the test programs' own sources in a Release build (empty: -O3)")
function(oratelle_test_build_options target)
  if(ORATELLE_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${ORATELLE_TEST_OPTIMIZATION}>")
  endif()
endfunction()

# oratelle_add_test_suite(NAME SOURCES... LIBS <the libraries it tests>... [PLATFORM QPA])
# PLATFORM: the Qt platform the tests run on (offscreen by default). CTest runs each suite as one
# test, NAME.<Suite>, labelled NAME (ctest -L '^core$' runs one program's tests).
function(oratelle_add_test_suite name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  if(NOT ARG_LIBS)
    message(FATAL_ERROR "test_${name}: name the libraries it tests (LIBS)")
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} TestMain)
  target_compile_definitions(test_${name} PRIVATE ORATELLE_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}")
  oratelle_test_build_options(test_${name})
  oratelle_precompile_headers(test_${name} TEST)
  oratelle_add_test_suites(test_${name} LABEL ${name} PLATFORM ${ARG_PLATFORM})
endfunction()

# oratelle_add_bench(NAME SOURCES... LIBS <the libraries it measures>...)
function(oratelle_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LIBS)
    message(FATAL_ERROR "bench_${name}: name the libraries it measures (LIBS)")
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} BenchSupport benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_${name} PRIVATE ORATELLE_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}")
  oratelle_precompile_headers(bench_${name} AREA)
endfunction()

# Folders named in ORATELLE_GLOB_SKIP (support, fixtures, data) are passed over.
# Globs DIR/<folder>/*.cpp into one program per folder unless the folder has its own
# CMakeLists.txt. A folder links what ORATELLE_<KIND>_LIBS_<folder> names (KIND: TEST, BENCH),
# else the libraries of the area it is named after.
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
    string(TOUPPER "${kind}" kind_upper)
    if(DEFINED ORATELLE_${kind_upper}_LIBS_${child})
      set(libs ${ORATELLE_${kind_upper}_LIBS_${child}})
    elseif(TARGET ${child})
      set(libs ${child})
      if(TARGET ${child}_ui)
        list(APPEND libs ${child}_ui)
      endif()
    else()
      message(FATAL_ERROR "${path}: not named after an area; set ORATELLE_${kind_upper}_LIBS_${child}")
    endif()
    if(kind STREQUAL "test")
      oratelle_add_test_suite(${child} SOURCES ${sources} LIBS ${libs})
    else()
      oratelle_add_bench(${child} SOURCES ${sources} LIBS ${libs})
    endif()
  endforeach()
endfunction()

set(ORATELLE_GLOB_SKIP support fixtures data testdata)
