#pragma once

// Keeps a function out of its callers, where that spares the compiler copies of rarely run code
// (each compiler spelled its own way, so that none warns about another's attribute).

#if defined(_MSC_VER) && !defined(__clang__)
#define VORNIX_NOINLINE __declspec(noinline)
#define VORNIX_COLD __declspec(noinline)
#else
#define VORNIX_NOINLINE [[gnu::noinline]]
#define VORNIX_COLD [[gnu::noinline, gnu::cold]]
#endif
