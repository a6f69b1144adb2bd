# s390x Linux (glibc), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(vornix_triple s390x-linux-gnu)
set(vornix_qemu qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
