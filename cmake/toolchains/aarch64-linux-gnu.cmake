# aarch64 Linux (glibc), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(vornix_triple aarch64-linux-gnu)
set(vornix_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
