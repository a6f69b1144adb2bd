#pragma once

// The containers' own checks of their callers (an index in range, a value present), which the
// standard containers' debug modes gave the sanitizer builds. The Debug and sanitizer builds
// define VORNIX_CHECKED, so that a fault stops at the access that makes it rather than wherever
// the corrupted memory is next read; the crate's build leaves them out, where they would cost
// every access a branch. A failed check aborts: it is a fault of the core, never of the input,
// and no exception may leave the core for it.
#ifdef VORNIX_CHECKED
#include <cstdlib>
#define VORNIX_EXPECT(condition) ((condition) ? static_cast<void>(0) : std::abort())
#else
#define VORNIX_EXPECT(condition) static_cast<void>(0)
#endif
