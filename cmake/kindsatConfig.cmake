# find_package(kindsat): the targets kindsat::kindsat (static) and kindsat::kindsat_shared.
include("${CMAKE_CURRENT_LIST_DIR}/kindsatTargets.cmake")
