#!/usr/bin/env bash
# Line coverage of the core (syntax/, src/) by the corpora that scripts/fuzz.sh left in
# $VORNIX_FUZZ_WORK/corpus (as there, by default build/fuzz/corpus): builds the targets with
# source coverage in build/fuzz-coverage, runs each once over its corpus and seeds, and prints
# llvm-cov's report of the core's files and their line coverage by directory.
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
ninja -C "$build" -j "${VORNIX_FUZZ_BUILD_JOBS:-6}" "${targets[@]}" >/dev/null
rm -rf "$build/profiles"
mkdir -p "$build/profiles"
for target in "${targets[@]}"; do
  seeds=text
  [ "$target" = fuzz_abi_bytes ] && seeds=wire
  inputs=("$fuzz/fuzz/seeds/$seeds")
  [ -d "$corpus/$target" ] && inputs+=("$corpus/$target")
  LLVM_PROFILE_FILE="$build/profiles/$target.profraw" "$build/fuzz/$target" -runs=0 \
    -rss_limit_mb=4096 "${inputs[@]}" > "$build/profiles/$target.log" 2>&1
done
"$profdata" merge -sparse "$build"/profiles/*.profraw -o "$build/merged.profdata"
objects=()
for target in "${targets[@]:1}"; do objects+=(-object "$build/fuzz/$target"); done
"$cov" report "$build/fuzz/${targets[0]}" "${objects[@]}" -instr-profile="$build/merged.profdata" \
  "$root/syntax" "$root/src" > "$build/report.txt"
cat "$build/report.txt"
# The same lines summed by directory (columns 8 and 9 of the report: lines, lines missed).
echo
awk -v root="$root/" '
  $1 ~ /\.(cpp|h)$/ {
    file = $1; sub("^" root, "", file)
    dir = file; sub("/[^/]*$", "", dir)
    lines[dir] += $8; missed[dir] += $9
    top = dir; sub("/.*", "", top)
    lines[top "/**"] += $8; missed[top "/**"] += $9
    total += $8; total_missed += $9
  }
  END {
    for (d in lines)
      printf "%-16s %6d lines %5d missed %6.2f%%\n", d, lines[d], missed[d],
             100 * (lines[d] - missed[d]) / lines[d]
    printf "%-16s %6d lines %5d missed %6.2f%%\n", "core", total, total_missed,
           100 * (total - total_missed) / total
  }' "$build/report.txt" | sort
