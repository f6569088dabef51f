# Configures the project as on a machine without GoogleTest and runs its tests: the test command
# must fail, with one test that says what to install.
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P no_googletest_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DKINDSAT_BENCH=OFF
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "configuring without GoogleTest failed (${code}):\n${out}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} --output-on-failure
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK_DIR})
if(code EQUAL 0)
  message(FATAL_ERROR "the tests passed without GoogleTest:\n${out}")
endif()
if(NOT out MATCHES "1 tests failed out of 1" OR NOT out MATCHES "install it \\(Debian/Ubuntu: sudo apt-get install libgtest-dev\\)")
  message(FATAL_ERROR "no single failing test that says what to install:\n${out}")
endif()
