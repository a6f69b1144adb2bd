#!/usr/bin/env bash
# Runs every test: the C++ tests (plain, then under AddressSanitizer and
# UndefinedBehaviorSanitizer), the command-line tool's golden tests, the cargo tests (run-pass
# programs, compile-fail UI tests), the package check and the lint checks. Exits non-zero when
# anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
jobs=$(nproc)

step() { printf '\n==> %s\n' "$*"; }

step "C++ build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

step "C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNIX_SANITIZE=ON >/dev/null
ninja -C build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

step "cargo tests"
"$root/scripts/cargo-tests.sh"

step "package: packed, unpacked and built as a user's dependency"
"$root/scripts/package-check.sh"

step "lints"
cargo clippy --quiet -p vornix-macros -p vornix --all-targets -- -D warnings
files=$(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror $files
git ls-files 'syntax/*.cpp' 'src/*.cpp' 'tools/*.cpp' |
  xargs -P "$jobs" -n 2 clang-tidy -p build/release --quiet --warnings-as-errors='*' 2>/dev/null
echo "all tests passed"
