# Installs the built kindsat into a fresh prefix, builds the examples there as a project of
# their own with find_package(kindsat), as a C-only project and with pkg-config's flags, and
# runs them, none with LD_LIBRARY_PATH: the shared library is found by the run path that the
# package or the link line gives, and the static links work without it; runs the installed
# tools on a report of the installed program, and imports the installed Python module.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DBIN_DIR=... -DLIB_DIR=... -DGENERATOR=...
#       -DBUILD_TYPE=... -DC_COMPILER=... -DCXX_COMPILER=... -DFLAGS=... [-DPYTHON=...
#       -DPYTHON_DIR=...] -P install_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}")
  endif()
endfunction()

unset(ENV{LD_LIBRARY_PATH})
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
# Without CMake's build run path, as once installed: the package's target gives the run path.
# The sanitizer flags, say, are the same for both languages.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_SKIP_BUILD_RPATH=ON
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

# Linked by the C compiler: the static library must bring the C++ runtime.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/c-only -B ${WORK_DIR}/build-c -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
  -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build-c)
run(${WORK_DIR}/build-c/ipasir_c_example)

# Without CMake: the flags from kindsat.pc with the run path the README says to add, then from
# kindsat-static.pc for a C and a C++ program, which must not need the shared library at all.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(lib ${WORK_DIR}/prefix/${LIB_DIR})
  set(ENV{PKG_CONFIG_PATH} ${lib}/pkgconfig)
  function(pkg_config_flags package out)
    execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${package} OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  separate_arguments(flags UNIX_COMMAND "${FLAGS}")
  pkg_config_flags(kindsat shared_flags)
  run(${C_COMPILER} ${flags} ${SOURCE_DIR}/examples/ipasir_example.c ${shared_flags}
    -Wl,-rpath,${lib} -o ${WORK_DIR}/pc_shared_example)
  run(${WORK_DIR}/pc_shared_example)
  pkg_config_flags(kindsat-static static_flags)
  run(${C_COMPILER} ${flags} ${SOURCE_DIR}/examples/ipasir_example.c ${static_flags}
    -o ${WORK_DIR}/pc_static_c_example)
  run(${CXX_COMPILER} ${flags} ${SOURCE_DIR}/examples/api_example.cpp ${static_flags}
    -o ${WORK_DIR}/pc_static_cxx_example)
  file(GLOB shared_library ${lib}/libkindsat.so*)
  file(REMOVE ${shared_library})
  run(${WORK_DIR}/pc_static_c_example)
  run(${WORK_DIR}/pc_static_cxx_example)
else()
  message(STATUS "pkg-config not found: kindsat.pc and kindsat-static.pc not checked")
endif()

set(bin ${WORK_DIR}/prefix/${BIN_DIR})
set(example ${SOURCE_DIR}/examples/all-kinds.cnf)
execute_process(COMMAND ${bin}/kindsat ${example} OUTPUT_FILE ${WORK_DIR}/report.txt
  COMMAND_ERROR_IS_FATAL ANY)
run(${bin}/kindsat-check ${example} ${WORK_DIR}/report.txt)
run(${bin}/kindsat-cnf ${example})

# The Python module, where built (and without sanitizers, whose runtimes the interpreter would
# have to load first), imports from the prefix's site-packages and reads the example.
if(PYTHON AND NOT FLAGS MATCHES "-fsanitize")
  set(ENV{PYTHONPATH} ${WORK_DIR}/prefix/${PYTHON_DIR})
  run(${PYTHON} -c "import kindsat, sys; assert kindsat.__file__.startswith(sys.argv[1]); assert kindsat.read(sys.argv[2]).solve()"
    ${WORK_DIR}/prefix/ ${example})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
