# Installs the built kindsat into a fresh prefix, builds the examples there as a project of
# their own with find_package(kindsat), and runs them; runs the installed tools on a report of
# the installed program.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DBIN_DIR=... -DGENERATOR=...
#       -DBUILD_TYPE=... -DC_COMPILER=... -DCXX_COMPILER=... -DFLAGS=... -P install_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
# The sanitizer flags, say, are the same for both languages.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
# Built against the installed package, not against this build tree.
file(STRINGS ${WORK_DIR}/build/CMakeCache.txt package_dir REGEX "^kindsat_DIR:")
if(NOT package_dir MATCHES "${WORK_DIR}/prefix/")
  message(FATAL_ERROR "the examples did not find the installed package: ${package_dir}")
endif()
run(${WORK_DIR}/build/api_example)
run(${WORK_DIR}/build/ipasir_example)
set(bin ${WORK_DIR}/prefix/${BIN_DIR})
set(example ${SOURCE_DIR}/examples/all-kinds.cnf)
execute_process(COMMAND ${bin}/kindsat ${example} OUTPUT_FILE ${WORK_DIR}/report.txt
  COMMAND_ERROR_IS_FATAL ANY)
run(${bin}/kindsat-check ${example} ${WORK_DIR}/report.txt)
run(${bin}/kindsat-cnf ${example})
file(REMOVE_RECURSE ${WORK_DIR})
