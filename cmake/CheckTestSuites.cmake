# Fails when a test program holds a suite that was not registered with CTest
# (a suite defined through a macro the source scan does not see would
# otherwise never run). PROGRAM: the test program; SUITES: the registered
# suites, separated by |.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${result}")
endif()
string(REPLACE "|" ";" registered "${SUITES}")
string(REPLACE "\n" ";" lines "${listing}")
set(missed)
foreach(line ${lines})
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    string(REGEX REPLACE "^[A-Za-z0-9_]+/" "" suite "${CMAKE_MATCH_1}")
    list(FIND registered "${suite}" at)
    if(at EQUAL -1)
      list(APPEND missed ${suite})
    endif()
  endif()
endforeach()
if(missed)
  message(FATAL_ERROR "Suites not registered with CTest: ${missed}")
endif()
