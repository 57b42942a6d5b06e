# Copies the installed assets (logo.ico, logo.png, formating.png) from
# SOURCE_DIR into TARGET_DIR; the folder is created even when none exist yet.
file(MAKE_DIRECTORY "${TARGET_DIR}")
foreach(name logo.ico logo.png formating.png)
  if(EXISTS "${SOURCE_DIR}/${name}")
    file(COPY_FILE "${SOURCE_DIR}/${name}" "${TARGET_DIR}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
