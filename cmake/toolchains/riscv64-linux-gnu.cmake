# riscv64 Linux (glibc), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(vornix_triple riscv64-linux-gnu)
set(vornix_qemu qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
