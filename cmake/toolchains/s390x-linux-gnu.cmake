# Linux on IBM Z (s390x, big-endian) with Debian's cross compiler (g++-s390x-linux-gnu):
#   cmake -S kiv -B build-s390x --toolchain "$PWD/cmake/toolchains/s390x-linux-gnu.cmake"
# The programs run under qemu-s390x (qemu-user). They are linked
# statically, so the emulator needs no target libraries (no -L prefix);
# KIV_CROSS_STATIC=OFF links them dynamically, for a real machine or for
# `qemu-s390x -L /usr/s390x-linux-gnu`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(KIV_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_C_COMPILER ${KIV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KIV_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${KIV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are looked for among the target's first, then the build
# machine's: header-only ones (CLI11, nlohmann-json) serve any target, and
# the libraries themselves are taken from the target's alone.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)

if(NOT DEFINED KIV_CROSS_STATIC OR KIV_CROSS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
