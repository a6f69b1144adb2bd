# armhf Linux (glibc), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(vornix_triple arm-linux-gnueabihf)
set(vornix_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
