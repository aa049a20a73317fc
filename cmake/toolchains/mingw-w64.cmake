# Windows x86-64 with the mingw-w64 cross compiler (Debian's
# g++-mingw-w64-x86-64-posix: the posix thread model, which the C++
# standard library's threads need):
#   cmake -S kiv -B build-windows --toolchain "$PWD/cmake/toolchains/mingw-w64.cmake"
# The programs run under wine64. The compiler's own runtime (libstdc++,
# libgcc, winpthread) is linked statically, so an .exe needs no DLL beside
# it; KIV_CROSS_STATIC=OFF links those DLLs instead.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KIV_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KIV_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KIV_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KIV_CROSS_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KIV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are looked for among the target's first, then the build
# machine's: header-only ones (CLI11, nlohmann-json) serve any target, and
# the libraries themselves are taken from the target's alone.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests built for the target run through wine (Debian's wine64 package puts
# its loader in /usr/lib/wine; the wine package adds /usr/bin/wine).
find_program(KIV_CROSS_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KIV_CROSS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KIV_CROSS_WINE})
endif()

if(NOT DEFINED KIV_CROSS_STATIC OR KIV_CROSS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
