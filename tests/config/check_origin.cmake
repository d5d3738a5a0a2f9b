# Runs the configure-time origin check on one value: cmake -DORIGIN=... -P check_origin.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ServiceOrigin.cmake")
vidrana_check_origin(ORIGIN)
