# Every test program's listing, which ctest runs before its tests, may take
# a loaded machine's time: read from the files the build generated for it.
# Usage: cmake -DTESTS_DIR=build/tests -P discovery_timeout_test.cmake
# A listing takes a third of a second on an idle machine and about a
# minute under the sanitizers on a machine loaded to many times its cores;
# the build files give it five minutes, and a listing cut short fails the run.
set(floor 300)
file(GLOB includes "${TESTS_DIR}/*_include.cmake")
if(NOT includes)
  message(FATAL_ERROR "no test program's discovery file in ${TESTS_DIR}")
endif()
foreach(f IN LISTS includes)
  file(READ "${f}" text)
  if(NOT text MATCHES "TEST_DISCOVERY_TIMEOUT[ \t]+\\[==\\[([0-9.]+)\\]==\\]")
    message(FATAL_ERROR "${f} sets no discovery timeout")
  endif()
  set(seconds "${CMAKE_MATCH_1}")
  if(seconds LESS floor)
    message(FATAL_ERROR "${f}: a listing of the tests is cut short after ${seconds} s, less than ${floor} s")
  endif()
  message(STATUS "${f}: ${seconds} s")
endforeach()
