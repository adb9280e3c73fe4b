# korvex_embed_version_resource(<target> [COMPANY name] [DESCRIPTION text] [COPYRIGHT text]) embeds a version
# block (VS_VERSIONINFO) in an executable, generated at build time by versionres-gen from the project's version
# and KORVEX_PRODUCT_NAME; InternalName and OriginalFilename are the executable's file name.
function(korvex_embed_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "COMPANY;DESCRIPTION;COPYRIGHT" "")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
  get_target_property(fileName ${target} OUTPUT_NAME)
  if(NOT fileName)
    set(fileName ${target})
  endif()
  string(APPEND fileName "${CMAKE_EXECUTABLE_SUFFIX}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND versionres-gen "${output}" "${PROJECT_VERSION}"
      "CompanyName=${ARG_COMPANY}"
      "FileDescription=${ARG_DESCRIPTION}"
      "FileVersion=${PROJECT_VERSION}"
      "InternalName=${fileName}"
      "LegalCopyright=${ARG_COPYRIGHT}"
      "OriginalFilename=${fileName}"
      "ProductName=${KORVEX_PRODUCT_NAME}"
      "ProductVersion=${PROJECT_VERSION}"
    DEPENDS versionres-gen
    COMMENT "Generating the version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
