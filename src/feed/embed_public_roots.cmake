# Writes a C++ source holding the public root certificates as one PEM text.
# Run at build time with -DROOTS_DIR=<dir of .crt files> -DOUTPUT=<file.cpp>.
file(GLOB certificates LIST_DIRECTORIES false "${ROOTS_DIR}/*.crt")
list(SORT certificates)
list(LENGTH certificates count)
if(count EQUAL 0)
  message(FATAL_ERROR "No root certificates found in ${ROOTS_DIR}")
endif()

set(pem "")
foreach(certificate IN LISTS certificates)
  file(READ "${certificate}" text)
  if(NOT text MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${certificate} is not a PEM certificate")
  endif()
  string(APPEND pem "${text}\n")
endforeach()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
set(pem_file "${output_dir}/public_roots.pem")
file(WRITE "${pem_file}" "${pem}")
file(READ "${pem_file}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${count} certificates in ${ROOTS_DIR}; do not edit.\n"
"#include \"feed/public_roots.h\"\n\n"
"namespace feed {\nnamespace {\n"
"constexpr char pem_bytes[] = {\n${bytes}};\n"
"}  // namespace\n\n"
"std::string_view public_root_certificates_pem() {\n"
"  return std::string_view(pem_bytes, sizeof pem_bytes);\n}\n\n"
"}  // namespace feed\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
