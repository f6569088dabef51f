# find_package(kindsat): the targets kindsat::kindsat (static) and kindsat::kindsat_shared.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
include("${CMAKE_CURRENT_LIST_DIR}/kindsatTargets.cmake")

# A program linked against the shared library gets its folder as run path, so that it starts
# without LD_LIBRARY_PATH also once installed (where CMake drops the build's own run path),
# unless the folder is one the dynamic loader searches anyway. The package is in
# LIBDIR/cmake/kindsat.
get_filename_component(_kindsat_libdir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(_kindsat_system_dirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES}
  ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
if(NOT _kindsat_libdir IN_LIST _kindsat_system_dirs)
  set_property(TARGET kindsat::kindsat_shared APPEND PROPERTY INTERFACE_LINK_OPTIONS
    "LINKER:-rpath,${_kindsat_libdir}")
endif()
unset(_kindsat_libdir)
unset(_kindsat_system_dirs)
