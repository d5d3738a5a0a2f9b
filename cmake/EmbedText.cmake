# vidrana_embed_text(<target> INPUT <file> NAMESPACE <ns> NAME <constant> HEADER <header>)
# adds to the target a generated source that defines the constant, a
# std::string_view holding the file's bytes, declared in the header.
set(VIDRANA_EMBED_TEXT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake")
function(vidrana_embed_text target)
  cmake_parse_arguments(EMBED "" "INPUT;NAMESPACE;NAME;HEADER" "" ${ARGN})
  get_filename_component(input "${EMBED_INPUT}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/${EMBED_NAMESPACE}/${EMBED_NAME}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated/${EMBED_NAMESPACE}"
    COMMAND "${CMAKE_COMMAND}"
      -DINPUT=${input} -DOUTPUT=${output}
      -DNAMESPACE=${EMBED_NAMESPACE} -DNAME=${EMBED_NAME} -DHEADER=${EMBED_HEADER}
      -P "${VIDRANA_EMBED_TEXT_SCRIPT}"
    DEPENDS "${input}" "${VIDRANA_EMBED_TEXT_SCRIPT}"
    COMMENT "Embedding ${EMBED_INPUT}")
  target_sources(${target} PRIVATE "${output}")
endfunction()
