#!/usr/bin/env bash
# Runs every test: the core compiled as one unit without the standard container headers, the
# C++ tests (plain, then under AddressSanitizer and UndefinedBehaviorSanitizer), the concurrent
# stress test under ThreadSanitizer, the deep-input tests with the core unoptimised as the
# crate's build compiles the parsers, a short run of every fuzz target, the command-line tool's
# golden tests (also under valgrind's memcheck), the C++ tests and golden tests built for
# Windows, s390x and i686 and run under emulators, the cargo tests (run-pass programs,
# compile-fail UI tests), the package check, the build script's checks (failing compilers,
# interrupted builds, reproducible output), the lint checks and the crate's documentation.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
jobs=$(nproc)

step() { printf '\n==> %s\n' "$*"; }

step "the core as one unit, without the standard container headers"; "$root/scripts/core-checks.sh"

step "C++ build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIX_MEMCHECK=ON >/dev/null
ninja -C build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

step "C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNIX_SANITIZE=ON >/dev/null
ninja -C build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

"$root/scripts/tsan-stress.sh"

# The cargo build compiles the parsers without optimisation and without the checks, whose
# frames differ from those above: a level of nesting must still stay far below the room kept
# free under it, and deep input expand alike on every stack.
step "deep input with the core at -O0, as the crate's build compiles the parsers"
cmake -S . -B build/light -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O0 \
  >/dev/null
ninja -C build/light core_tests
build/light/core_tests --gtest_filter='DeepInput.*:SegmentException.*:*Deep*'

# Another system, byte order and word size: the whole matrix is scripts/cross-test.sh.
step "cross builds: Windows under wine, s390x and i686 under qemu-user"
"$root/scripts/cross-test.sh" windows s390x i686

step "fuzz targets, ten seconds each"; "$root/scripts/fuzz.sh" 10 $((jobs < 4 ? jobs : 4))

step "cargo tests"
"$root/scripts/cargo-tests.sh"

step "package: packed, unpacked and built as a user's dependency"
"$root/scripts/package-check.sh"

step "build script: compilers that cannot work, builds killed with SIGKILL, the same bytes at any jobs"
"$root/scripts/build-faults.sh"
"$root/scripts/interrupt-check.sh"
"$root/scripts/reproducible-check.sh"

step "lints"
cargo clippy --quiet -p vornix-macros -p vornix --all-targets -- -D warnings
# The crate's documentation is the users' README: a link to no item or stray HTML fails here.
RUSTDOCFLAGS=-Dwarnings cargo doc --quiet --no-deps -p vornix-macros
files=$(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror $files
git ls-files 'syntax/*.cpp' 'src/*.cpp' 'tools/*.cpp' |
  xargs -P "$jobs" -n 2 clang-tidy -p build/release --quiet --warnings-as-errors='*' 2>/dev/null
echo "all tests passed"
