# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# Everything links statically: the toolchain's libraries, and, through
# TRIDANO_WINDOWS_PREFIX, the libraries that scripts/windows-toolchain builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRIDANO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRIDANO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIDANO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIDANO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TRIDANO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TRIDANO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The prefix of the cross-built libraries travels to try_compile projects too.
if(NOT TRIDANO_WINDOWS_PREFIX AND DEFINED ENV{TRIDANO_WINDOWS_PREFIX})
  set(TRIDANO_WINDOWS_PREFIX "$ENV{TRIDANO_WINDOWS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRIDANO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIDANO_MINGW_TRIPLE})
if(TRIDANO_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TRIDANO_WINDOWS_PREFIX})
  list(PREPEND CMAKE_PREFIX_PATH ${TRIDANO_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static archives only: zlib's import library must never win over libz.a.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# pkg-config looks only at the cross-built libraries.
if(TRIDANO_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${TRIDANO_WINDOWS_PREFIX}/lib/pkgconfig:${TRIDANO_WINDOWS_PREFIX}/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")
