# korvane_add_test(NAME name [GUI] SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [ENV ...])
# One GoogleTest (or QtTest) executable registered with ctest as a single test.
# LABELS: unit (fast, no real workload), gui (needs a QApplication, offscreen),
# slow (runs real engine workloads), tsan (run by the thread-sanitizer build).
# GUI: a Qt test with our own main (one QApplication, tests/ui/gui_main.cpp) on
# the offscreen platform: QT_QPA_PLATFORM=offscreen in its environment, label gui
# and a timeout of 120 s unless LABELS or TIMEOUT say otherwise. Tests save no
# pictures: scripts/screenshots writes them.
find_package(GTest REQUIRED)

# A test's name says where its file is: the test built from tests/<folder>/<file>.cpp
# is named <folder>_<file>, or <file> when the file's name already starts with
# <folder>_ (tests/print/print_job_test.cpp is print_job_test).
function(korvane_check_test_name name source)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  get_filename_component(stem ${source} NAME_WE)
  string(FIND "${stem}" "${folder}_" at)
  if(at EQUAL 0)
    set(expected ${stem})
  else()
    set(expected ${folder}_${stem})
  endif()
  if(NOT name STREQUAL expected)
    message(FATAL_ERROR "Test ${name} is built from ${folder}/${source}: name it ${expected}")
  endif()
endfunction()

function(korvane_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  list(GET T_SOURCES 0 main_source)
  korvane_check_test_name(${T_NAME} ${main_source})
  if(T_GUI)
    list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/gui_main.cpp)
    set(test_libs Qt6::Test GTest::gtest)
    if(NOT T_LABELS)
      set(T_LABELS gui)
    endif()
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 120)
    endif()
    list(PREPEND T_ENV QT_QPA_PLATFORM=offscreen)
  else()
    set(test_libs GTest::gtest GTest::gtest_main)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${test_libs})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    KORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KORVANE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
  # The tests of each label, for the targets that build just them (unit_tests, tsan_tests).
  foreach(label ${T_LABELS})
    set_property(GLOBAL APPEND PROPERTY KORVANE_TESTS_${label} ${T_NAME})
  endforeach()
endfunction()

# korvane_add_bound_run(NAME name TEST test FILTER cases ENV ... LABELS ...)
# Runs the cases of the test executable `test` once more on the processors 0-2 with
# the OpenMP run time told to bind its threads (ENV: OMP_PROC_BIND, OMP_PLACES or
# GOMP_CPU_AFFINITY). The run time then binds the main thread to its first place
# as it is loaded; the cases check that the program still takes the processors it
# was started with. The name adds a word to the executable's. Without taskset
# nothing is added.
find_program(KORVANE_TASKSET taskset)
function(korvane_add_bound_run)
  cmake_parse_arguments(R "" "NAME;TEST;FILTER" "ENV;LABELS" ${ARGN})
  if(NOT KORVANE_TASKSET)
    return()
  endif()
  add_test(NAME ${R_NAME}
    COMMAND ${KORVANE_TASKSET} -c 0-2 $<TARGET_FILE:${R_TEST}> --gtest_filter=${R_FILTER})
  set_tests_properties(${R_NAME} PROPERTIES LABELS "${R_LABELS}" TIMEOUT 300 ENVIRONMENT "${R_ENV}")
endfunction()
