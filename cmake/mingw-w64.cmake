# Toolchain: 64-bit Windows with MinGW-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)
set(CMAKE_AR           x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB       x86_64-w64-mingw32-gcc-ranlib-posix)

# NUVOMA_DEPS_PREFIX: the prefix that scripts/build-deps.sh fills.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUVOMA_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${NUVOMA_DEPS_PREFIX})
set(CMAKE_PREFIX_PATH ${NUVOMA_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests built for Windows run under Wine, through scripts/wine-run.sh (no
# address-space randomisation; a failing program's exit code on stderr).
find_program(WINE64 NAMES wine64 wine PATHS /usr/lib/wine /usr/bin)
if(WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
endif()
