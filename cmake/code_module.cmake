# A code module (common/code_module.h): on Linux, `name` is a shared module
# in the program's _internal/ folder, built from `source` over `library`,
# with only its entry seen from outside; `user` learns its file name as the
# macro `macro`. The program then starts without the module's libraries and
# loads it when first needed. On Windows the one executable links `source`
# into `library` instead, and nothing is loaded later.
function(tridano_add_code_module name source library user macro)
  if(WIN32)
    target_sources(${library} PRIVATE ${source})
    return()
  endif()
  add_library(${name} MODULE ${source})
  target_link_libraries(${name} PRIVATE ${library})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--as-needed)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app/_internal)
  target_compile_definitions(${user} PRIVATE ${macro}="$<TARGET_FILE_NAME:${name}>")
endfunction()
