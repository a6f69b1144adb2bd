# Shared part of the Linux cross toolchains: Debian's cross compilers (g++-TRIPLE), their
# sysroot under /usr/TRIPLE, and qemu-user to run what they build. Each target's file sets
# `vornix_triple` and `vornix_qemu` and includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${vornix_triple}-gcc)
set(CMAKE_CXX_COMPILER ${vornix_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${vornix_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L lets the emulator find the target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR ${vornix_qemu} -L /usr/${vornix_triple})
