#!/usr/bin/env bash
# Builds the concurrent expansion test with ThreadSanitizer and runs it: sixteen threads
# expanding a mix of inputs through the C ABI (deep ones in fresh stack segments included), each
# result compared with the single-threaded one. VORNIX_STRESS_ROUNDS (default 20) sets how often
# each thread runs the whole mix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
printf '\n==> %s\n' "stress test under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIX_TSAN=ON >/dev/null
ninja -C build/tsan stress_tests
TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 ${TSAN_OPTIONS:-}" \
  VORNIX_STRESS_ROUNDS="${VORNIX_STRESS_ROUNDS:-20}" build/tsan/stress_tests
