# i686 Linux (glibc), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(vornix_triple i686-linux-gnu)
set(vornix_qemu qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
