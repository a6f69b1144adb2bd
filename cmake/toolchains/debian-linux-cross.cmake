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
# Static programs need none of the target's libraries at run time; linked dynamically, an i686
# program hangs in its first new thread under qemu-user 7.2. -L still serves anything dynamic.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${vornix_qemu} -L /usr/${vornix_triple})
