#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for SECONDS (default 60), at most JOBS at a time (default: half the
# cores). Corpora grow in WORK/corpus/TARGET, seeded from build/fuzz/fuzz/seeds; findings land in
# WORK/findings and logs in WORK/logs. WORK is $VORNIX_FUZZ_WORK, by default build/fuzz; a long
# run keeps its own outside the checkout. Exits non-zero on any finding; skips
# with a note where clang or libFuzzer is missing.
#
#   scripts/fuzz.sh [SECONDS] [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
cxx=${VORNIX_FUZZ_CXX:-clang++}
build="$root/build/fuzz"
work=${VORNIX_FUZZ_WORK:-$build}
corpus="$work/corpus"

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
if ! command -v "$cxx" >/dev/null ||
   ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz: SKIPPED: $cxx with libFuzzer is not available (Debian: clang and libclang-rt-dev)"
  exit 0
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIX_TESTS=OFF >/dev/null
mapfile -t targets < "$build/fuzz/targets.txt"
mkdir -p "$work/findings" "$work/logs"
if ! ninja -C "$build" fuzz_seeds "${targets[@]}" > "$work/logs/build.log" 2>&1; then
  cat "$work/logs/build.log"
  exit 1
fi

# A long run is cut into slices so that every one of the JOBS slots stays busy when the targets
# do not divide evenly among them; each slice goes on from the corpus the last one left.
gcd() { local a=$1 b=$2; while ((b)); do set -- "$b" $((a % b)); a=$1; b=$2; done; echo "$a"; }
slices=$(( jobs / $(gcd ${#targets[@]} "$jobs") ))
(( seconds / slices >= 60 )) || slices=1
slice_seconds=$(( seconds / slices ))

run_slice() {
  local target=$1 seeds=text max_len=2048 extra=(-dict="$build/fuzz/rust.dict")
  if [ "$target" = fuzz_abi_bytes ]; then
    # 4 KiB of input is a few thousand streams at most: the decoder's memory per stream stays
    # far below the RSS limit.
    seeds=wire max_len=4096 extra=()
  fi
  mkdir -p "$corpus/$target"
  local status=0
  # Allocation stacks cost a fifth of the executions; running a finding again shows them.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$slice_seconds" -max_len="$max_len" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
    "${extra[@]}" "$corpus/$target" "$build/fuzz/seeds/$seeds" \
    >> "$work/logs/$target.log" 2>&1 || status=$?
  if ((status)); then echo "$status" >> "$work/logs/$target.failed"; fi
}

for target in "${targets[@]}"; do rm -f "$work/logs/$target.log" "$work/logs/$target.failed"; done
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
for ((slice = 0; slice < slices; ++slice)); do
  for target in "${targets[@]}"; do
    while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
    run_slice "$target" &
  done
done
wait

found=0
total=0
for target in "${targets[@]}"; do
  log="$work/logs/$target.log"
  runs=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  total=$((total + runs))
  if [ -e "$work/logs/$target.failed" ]; then
    found=1
    printf '  %-50s FINDING (see %s)\n' "$target" "$log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|internal error)|Test unit written' "$log" |
      sed 's/^/      /' | head -n 12
  else
    printf '  %-50s %12d executions  %s\n' "$target" "$runs" "$cov"
  fi
done
echo "fuzz: $total executions in all"
if ((found)); then
  echo "fuzz: FINDINGS; reproduce one with: $build/fuzz/TARGET FILE (from $work/findings)"
  exit 1
fi
