# The stand-in "tridano-cmd" runs the installer script where the Windows
# command interpreter is missing. It must sit beside the program's executable
# (never inside "_internal", which the script deletes):
# tridano_place_script_runner(target) copies it there after every build of
# `target`. On Windows the system's cmd.exe runs the script and nothing is placed.
function(tridano_place_script_runner target)
  if(WIN32)
    return()
  endif()
  add_dependencies(${target} tridano-cmd)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tridano-cmd> $<TARGET_FILE_DIR:${target}>/tridano-cmd
    VERBATIM)
endfunction()
