#!/usr/bin/env bash
# Line coverage of the core (syntax/, src/) by the corpora that scripts/fuzz.sh left in
# $VORNIX_FUZZ_WORK/corpus (as there, by default build/fuzz/corpus): builds the targets with source coverage in build/fuzz-coverage, runs each
# once over its corpus and seeds, and prints llvm-cov's report of the core's files.
#
#   fuzz/coverage.sh        (after scripts/fuzz.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${VORNIX_FUZZ_CXX:-clang++}
version=$("$cxx" -dumpversion | cut -d. -f1)
profdata=$(command -v "llvm-profdata-$version" || command -v llvm-profdata)
cov=$(command -v "llvm-cov-$version" || command -v llvm-cov)
fuzz="$root/build/fuzz"
build="$root/build/fuzz-coverage"
corpus="${VORNIX_FUZZ_WORK:-$fuzz}/corpus"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNIX_TESTS=OFF -DVORNIX_FUZZ_COVERAGE=ON >/dev/null
mapfile -t targets < "$build/fuzz/targets.txt"
ninja -C "$build" "${targets[@]}" >/dev/null
rm -rf "$build/profiles"
mkdir -p "$build/profiles"
for target in "${targets[@]}"; do
  seeds=text
  [ "$target" = fuzz_abi_bytes ] && seeds=wire
  LLVM_PROFILE_FILE="$build/profiles/$target.profraw" "$build/fuzz/$target" -runs=0 \
    -rss_limit_mb=4096 "$corpus/$target" "$fuzz/fuzz/seeds/$seeds" > "$build/profiles/$target.log" 2>&1
done
"$profdata" merge -sparse "$build"/profiles/*.profraw -o "$build/merged.profdata"
objects=()
for target in "${targets[@]:1}"; do objects+=(-object "$build/fuzz/$target"); done
"$cov" report "$build/fuzz/${targets[0]}" "${objects[@]}" -instr-profile="$build/merged.profdata" \
  "$root/syntax" "$root/src"
