# ppc64le Linux (glibc), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(vornix_triple powerpc64le-linux-gnu)
set(vornix_qemu qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
