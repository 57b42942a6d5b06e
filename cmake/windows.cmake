# What the Windows build adds on top of the common one: everything links
# statically (Qt's platform plugin and styles included), and programs built
# here run under Wine for CTest and for the build's own test discovery.

# Static libraries name their own dependencies only in pkg-config's private
# part.
set(PKG_CONFIG_ARGN --static)
add_compile_definitions(SODIUM_STATIC CURL_STATICLIB)

# Every program built here runs through build-windows/wine-run: 64-bit Wine
# with the build's own prefix (made by scripts/test windows).
set(TRIDANO_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "Wine prefix the tests run in")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# Release programs go out without their symbol tables (a static Qt makes them
# large).
add_link_options($<$<CONFIG:Release>:-s>)

# GCC 12's -Wrestrict misreads libstdc++'s own string code at -O3 (a known
# false positive of that compiler), which would fail a -Werror build.
add_compile_options(-Wno-restrict)

# The report's Unicode fallback font, for systems without Segoe UI or Arial:
# an installation brings it in _internal beside its programs.
set(TRIDANO_BUNDLED_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# tridano_bundle_fonts(TARGET DIR): a target that places the bundled fonts in
# DIR/_internal, the support folder of the programs in DIR.
function(tridano_bundle_fonts target dir)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/_internal
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TRIDANO_BUNDLED_FONTS} ${dir}/_internal/
    VERBATIM)
endfunction()
