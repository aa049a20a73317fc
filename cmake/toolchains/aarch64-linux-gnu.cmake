# Linux on 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu):
#   cmake -S kiv -B build-aarch64 --toolchain "$PWD/cmake/toolchains/aarch64-linux-gnu.cmake"
# The programs run under qemu-aarch64 (qemu-user). They are linked
# statically, so the emulator needs no target libraries (no -L prefix);
# KIV_CROSS_STATIC=OFF links them dynamically, for a real machine or for
# `qemu-aarch64 -L /usr/aarch64-linux-gnu`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KIV_CROSS_TRIPLE aarch64-linux-gnu)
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

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

if(NOT DEFINED KIV_CROSS_STATIC OR KIV_CROSS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
