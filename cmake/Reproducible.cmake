# Builds of the same sources in different folders give the same program:
# source and build paths (in source_location texts and debug information) are
# written relative to the tree. A packager's own -ffile-prefix-map wins.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _build_type)
if(NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_build_type}}"
   MATCHES "-f(file|debug|macro)-prefix-map")
  # GCC and clang try the last map given first, so the build folder, which
  # may lie inside the source folder, comes last.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()
