#!/usr/bin/env bash
# Measures what the macros cost the compiler per invocation: one crate with N annotated
# functions, one with the same functions already expanded (written by vornix-expand), both
# type-checked several times; the difference of the best times, divided by N, is the cost of
# the proc-macro calls themselves (the bridge, the core and the token conversion).
#
# For scale it also measures the floor that the compiler's proc-macro interface imposes: N
# calls of `select_priv_clean_pattern!` on an expression that is not a pattern (the core parses
# it and hands the input back by handle, in one record) against the same expressions written
# out.
#
# Usage: bench/expansion-overhead.sh [N] [runs]. Incremental compilation is off, so that each
# check does the same work; the best of `runs` checks is kept. VORNIX_BENCH_DIR (default
# target-bench/expansion) and VORNIX_BENCH_BUILD (default build/release) choose where the
# crates and the CMake build of vornix-expand go.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-4000}
runs=${2:-7}
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
work=${VORNIX_BENCH_DIR:-$root/target-bench/expansion}
build=${VORNIX_BENCH_BUILD:-$root/build/release}
mkdir -p "$work"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" vornix-expand >/dev/null

make_crate() {  # name
  mkdir -p "$work/$1/src"
  cat > "$work/$1/Cargo.toml" <<TOML
[package]
name = "$1"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
vornix = { path = "$root/testing/vornix" }

[workspace]
TOML
}
for crate in annotated expanded identity plain; do make_crate "$crate"; done
{
  echo "#![allow(dead_code)]"
  for ((i = 0; i < n; i++)); do
    printf '#[vornix::main(flavor = "current_thread", name = "f%d")]\nasync fn f%d() -> u32 {\n    let x = %d;\n    x + 1\n}\n' "$i" "$i" "$i"
  done
  echo "fn main() {}"
} > "$work/annotated/src/main.rs"
"$build/tools/vornix-expand" "$work/annotated/src/main.rs" > "$work/expanded/src/main.rs"
write_calls() {  # open close -> N functions whose last expression is `<open>x + 1<close>`
  echo "#![allow(dead_code)]"
  for ((i = 0; i < n; i++)); do
    printf 'fn g%d() -> u32 {\n    let x = %d;\n    %sx + 1%s\n}\n' "$i" "$i" "$1" "$2"
  done
  echo "fn main() {}"
}
write_calls "vornix::select_priv_clean_pattern!(" ")" > "$work/identity/src/main.rs"
write_calls "" "" > "$work/plain/src/main.rs"

best_check() {  # crate -> best wall time in seconds over $runs checks of the crate alone
  (cd "$work/$1" && CARGO_TARGET_DIR="$work/target" cargo check -q)  # dependencies built once
  local best=999
  for ((r = 0; r < runs; r++)); do
    touch "$work/$1/src/main.rs"
    local start end
    start=$(date +%s.%N)
    (cd "$work/$1" && CARGO_TARGET_DIR="$work/target" cargo check -q)
    end=$(date +%s.%N)
    best=$(echo "t = $end - $start; if (t < $best) t else $best" | bc -l)
  done
  echo "$best"
}
load=$(cut -d' ' -f1-3 /proc/loadavg)
a=$(best_check annotated)
e=$(best_check expanded)
i=$(best_check identity)
p=$(best_check plain)
per=$(echo "($a - $e) * 1000000 / $n" | bc -l)
floor=$(echo "($i - $p) * 1000000 / $n" | bc -l)
printf 'invocations: %d, best of %d checks, load average before: %s\n' "$n" "$runs" "$load"
printf 'annotated: %.3f s\nexpanded:  %.3f s\noverhead:  %.1f us per invocation\n' "$a" "$e" "$per"
printf 'identity:  %.3f s\nplain:     %.3f s\nfloor:     %.1f us per identity call\n' "$i" "$p" \
  "$floor"
