#pragma once

// Which of the platform module's sources serves this host: exactly one of the VORNIX_OS_*
// families is defined, and VORNIX_HAS_UCONTEXT where the C library can make a context on a
// stack of our own. Only the module's sources include this.

#include <climits>  // any C library header: declares the C library's own macros (__GLIBC__)

#if defined(_WIN32)
#define VORNIX_OS_WINDOWS 1
#elif defined(__APPLE__)
#define VORNIX_OS_DARWIN 1
#elif defined(__linux__)  // Android too
#define VORNIX_OS_LINUX 1
#elif defined(__FreeBSD__) || defined(__DragonFly__) || defined(__NetBSD__) || defined(__OpenBSD__)
#define VORNIX_OS_BSD 1
#else
#define VORNIX_OS_OTHER 1
#endif

#if defined(VORNIX_OS_DARWIN) || defined(VORNIX_OS_LINUX) || defined(VORNIX_OS_BSD)
#define VORNIX_OS_POSIX 1
#endif

// musl, bionic and OpenBSD have no makecontext; musl cannot be told by a macro, hence glibc by
// name.
#if (defined(VORNIX_OS_LINUX) && defined(__GLIBC__)) || defined(VORNIX_OS_DARWIN) || \
    defined(__FreeBSD__) || defined(__NetBSD__)
#define VORNIX_HAS_UCONTEXT 1
#endif
