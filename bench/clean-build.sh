#!/usr/bin/env bash
# What a user pays for this crate against the syn-based peer `async-attributes` 1.1.2 (syn 1
# "full", quote, proc-macro2; Debian package librust-async-attributes-dev, installed here when
# missing):
#
# 1. Clean debug builds of a one-line binary crate that depends on `vornix-macros` only (its
#    packaged copy, as from a registry), and of the same crate depending on `async-attributes`
#    only, at cargo's default jobs, -j2 and -j1.
#    Every round builds each crate once per job count from an empty target directory; the order
#    of the crates alternates between rounds, so that a change of the machine's load hits both.
#    Measures the median wall time and the median CPU time (user+sys of cargo and everything it
#    waited for) per crate and job count, and prints the best round's wall time too.
# 2. The expansion overhead per call: N `#[vornix::test]` functions against their expansion
#    written out by vornix-expand, and N `#[async_attributes::test]` functions against a
#    handwritten twin of what that attribute emits; every crate is type-checked once per
#    round, interleaved, and the difference of the medians of CPU time (user+sys: less moved by
#    other load than wall time) divided by N is the cost of a call.
#    The peer's expansion calls `async_std::task::block_on`: a stand-in crate of a few lines,
#    generated here, answers to that name (no other runtime is installed).
# 3. With valgrind installed (and VORNIX_BENCH_CALLGRIND not 0), what the machine's load does
#    not move: the instructions per call of the same expansions, rustc under callgrind, and the
#    instructions of every process of a clean `cargo build -j1` of each crate, by program.
#
# Ends with a markdown table of the medians and the ratios ours/peer, ready to paste into
# bench/README.md.
#
# Usage: bench/clean-build.sh [rounds] [N]   (defaults: 5 rounds, N = 2000)
# VORNIX_BENCH_BASELINE=DIR adds a third crate built against another copy of vornix-macros
# (e.g. `git archive <commit> | tar -x -C DIR`), timed in the same rounds, for before/after.
# VORNIX_BENCH_ONLY=calls measures the expansion per call in instructions alone (part 3's
# first half: no clean builds, no CPU-time checks), for comparing builds of the core.
# VORNIX_BENCH_DIR (default target-bench/clean-build) and VORNIX_BENCH_BUILD (default
# build/release, the CMake build that provides vornix-expand) choose where things go.
# This is a benchmark, never part of the test command. Incremental compilation is off, as for
# a crate that comes from a registry.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
n=${2:-2000}
baseline=${VORNIX_BENCH_BASELINE:-}
only=${VORNIX_BENCH_ONLY:-}
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
work=${VORNIX_BENCH_DIR:-$root/target-bench/clean-build}
build=${VORNIX_BENCH_BUILD:-$root/build/release}

if ! dpkg-query -W -f='${Status}' librust-async-attributes-dev 2>/dev/null |
  grep -q "install ok installed"; then
  echo "installing librust-async-attributes-dev (the peer crate)"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
    librust-async-attributes-dev >/dev/null
fi

rm -rf "$work"
mkdir -p "$work"
make_crate() {  # name dependency-lines...
  local name=$1
  shift
  mkdir -p "$work/$name/src"
  {
    printf '[package]\nname = "%s"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n' \
      "$name"
    printf '[dependencies]\n'
    printf '%s\n' "$@"
    printf '\n[workspace]\n'
  } > "$work/$name/Cargo.toml"
}

# The stand-in for the names that the peer's expansion uses.
make_crate async-std
cp "$root/bench/peer-block-on.rs" "$work/async-std/src/lib.rs"

# --- clean builds ---
# Ours as a user gets it: the packaged crate, unpacked as cargo unpacks one from a registry
# (the peer comes from such a directory too). Built from the repository itself, cargo would
# also walk the repository's build directories on every build: 0.2 s of every clean build.
unpacked() {  # source-dir name -> the directory of its packaged copy, unpacked
  local dir=$work/package-$2 crate
  cargo package -q --no-verify --allow-dirty --manifest-path "$1/Cargo.toml" \
    --target-dir "$dir" >/dev/null
  crate=$(echo "$dir"/package/vornix-macros-*.crate)
  tar -xzf "$crate" -C "$dir"
  echo "$dir/$(basename "$crate" .crate)"
}
crates=(ours peer)
make_crate ours "vornix-macros = { path = \"$(unpacked "$root" ours)\" }"
echo 'use vornix_macros as _; fn main() {}' > "$work/ours/src/main.rs"
make_crate peer 'async-attributes = "1.1.2"'
echo 'use async_attributes as _; fn main() {}' > "$work/peer/src/main.rs"
if [ -n "$baseline" ]; then
  baseline=$(cd "$baseline" && pwd)
  crates+=(base)
  make_crate base "vornix-macros = { path = \"$(unpacked "$baseline" base)\" }"
  echo 'use vornix_macros as _; fn main() {}' > "$work/base/src/main.rs"
fi
for crate in "${crates[@]}"; do
  (cd "$work/$crate" && cargo generate-lockfile -q)
done

results=$work/clean-builds.txt
: > "$results"
TIMEFORMAT='%R %U %S'
clean_build() {  # crate jobs(default|N) -> appends "crate jobs wall cpu" to $results
  local crate=$1 jobs=$2 flag=() times
  [ "$jobs" = default ] || flag=(-j "$jobs")
  rm -rf "$work/target-$crate"
  times=$({ time cargo build -q "${flag[@]}" --manifest-path "$work/$crate/Cargo.toml" \
    --target-dir "$work/target-$crate" >"$work/build.log" 2>&1; } 2>&1) ||
    { cat "$work/build.log"; echo "building $crate failed" >&2; exit 1; }
  read -r wall user sys <<<"$times"
  echo "$crate $jobs $wall $(echo "$user + $sys" | bc -l)" >> "$results"
}
job_counts=(default 2 1)
clean_rounds=$rounds
if [ "$only" = calls ]; then
  job_counts=()
  clean_rounds=0
fi
[ "$only" = calls ] || printf 'clean builds: %d rounds, load average before: %s\n' "$rounds" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < clean_rounds; r++)); do
  order=("${crates[@]}")
  if ((r % 2)); then
    order=()
    for ((i = ${#crates[@]} - 1; i >= 0; i--)); do order+=("${crates[i]}"); done
  fi
  for jobs in "${job_counts[@]}"; do
    for crate in "${order[@]}"; do clean_build "$crate" "$jobs"; done
  done
  printf '  round %d done, load %s\n' "$((r + 1))" "$(cut -d' ' -f1 /proc/loadavg)"
done

median() {  # column crate jobs -> median of that column over the rounds
  awk -v c="$1" -v k="$2 $3" '$1" "$2 == k {print $c}' "$results" | sort -g |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
ratio() { echo "$1 / $2" | bc -l; }
# The markdown table printed at the end: one row per measure, filled as the results come.
table=()
row() {  # label ours peer unit [baseline]
  local line
  line=$(printf '| %s | %.2f %s | %.2f %s | %.2fx |' "$1" "$3" "$4" "$2" "$4" "$(ratio "$2" "$3")")
  [ -z "${5:-}" ] || line+=$(printf ' %.2f %s | %.2fx |' "$5" "$4" "$(ratio "$5" "$3")")
  table+=("$line")
}
default_jobs=$(nproc)
for jobs in "${job_counts[@]}"; do
  label="-j$jobs"
  [ "$jobs" != default ] || label="default ($default_jobs)"
  for column in 3 4; do
    b=
    [ -z "$baseline" ] || b=$(median "$column" base "$jobs")
    if [ "$column" = 3 ]; then
      row "clean build $label, wall" "$(median 3 ours "$jobs")" "$(median 3 peer "$jobs")" s "$b"
    else
      row "clean build $label, CPU" "$(median 4 ours "$jobs")" "$(median 4 peer "$jobs")" s "$b"
    fi
  done
done
# On a machine whose speed drifts, single builds spread by a third within a run; the best
# round of each is closest to what an undisturbed build takes.
best() {  # crate jobs -> the shortest wall time over the rounds
  awk -v k="$1 $2" '$1" "$2 == k {print $3}' "$results" | sort -g | head -n 1
}
[ "$only" = calls ] || echo 'best rounds, wall, ours / peer:'
for jobs in "${job_counts[@]}"; do
  label="-j$jobs"
  [ "$jobs" != default ] || label="default ($default_jobs)"
  printf '  %s: %.2f s / %.2f s = %.2fx' "$label" "$(best ours "$jobs")" "$(best peer "$jobs")" \
    "$(ratio "$(best ours "$jobs")" "$(best peer "$jobs")")"
  [ -z "$baseline" ] ||
    printf ' (baseline %.2fx)' "$(ratio "$(best base "$jobs")" "$(best peer "$jobs")")"
  printf '\n'
done

# --- expansion overhead per call ---
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" vornix-expand >/dev/null
make_crate ours-annotated "vornix = { path = \"$root/testing/vornix\" }"
make_crate ours-twin "vornix = { path = \"$root/testing/vornix\" }"
make_crate peer-annotated 'async-attributes = "1.1.2"' 'async-std = { path = "../async-std" }'
make_crate peer-twin 'async-std = { path = "../async-std" }'
write_fns() {  # format of one function (taking the index twice) [count] -> functions and a main
  echo "#![allow(dead_code)]"
  for ((i = 0; i < ${2:-$n}; i++)); do
    # shellcheck disable=SC2059
    printf "$1" "$i" "$i"
  done
  echo "fn main() {}"
}
write_fns '#[vornix::test]\nasync fn f%d() {\n    let x = %d;\n    let _ = x + 1;\n}\n' \
  > "$work/ours-annotated/src/main.rs"
"$build/tools/vornix-expand" "$work/ours-annotated/src/main.rs" > "$work/ours-twin/src/main.rs"
write_fns '#[async_attributes::test]\nasync fn f%d() {\n    let x = %d;\n    let _ = x + 1;\n}\n' \
  > "$work/peer-annotated/src/main.rs"
write_fns '#[test]\nfn f%d() {\n    async_std::task::block_on(async { {\n        let x = %d;\n        let _ = x + 1;\n    } })\n}\n' \
  > "$work/peer-twin/src/main.rs"
expansion=(ours-annotated ours-twin peer-annotated peer-twin)
if [ -n "$baseline" ]; then  # the same calls through the other copy, against the same twin
  make_crate base-annotated "vornix = { path = \"$baseline/testing/vornix\" }"
  cp "$work/ours-annotated/src/main.rs" "$work/base-annotated/src/main.rs"
  expansion+=(base-annotated)
fi
check() {  # crate -> "wall cpu" of one `cargo check --tests` of the crate alone
  touch "$work/$1/src/main.rs"
  local times wall user sys
  times=$({ time cargo check -q --tests --manifest-path "$work/$1/Cargo.toml" \
    --target-dir "$work/target-check" >"$work/check.log" 2>&1; } 2>&1) ||
    { cat "$work/check.log"; echo "checking $1 failed" >&2; exit 1; }
  read -r wall user sys <<<"$times"
  echo "$wall $(echo "$user + $sys" | bc -l)"
}
for crate in "${expansion[@]}"; do  # dependencies built once, outside the rounds
  (cd "$work/$crate" && cargo generate-lockfile -q)
  check "$crate" >/dev/null
done
checks=$work/checks.txt
: > "$checks"
# Twice the rounds of the clean builds: a call costs tens of microseconds, and the
# difference of two checks of a few seconds is what measures it. The order rotates.
for ((r = 0; r < 2 * clean_rounds; r++)); do
  for ((i = 0; i < ${#expansion[@]}; i++)); do
    crate=${expansion[(i + r) % ${#expansion[@]}]}
    echo "$crate x $(check "$crate")" >> "$checks"
  done
done
results=$checks
[ "$only" != calls ] || VORNIX_BENCH_CALLGRIND=1
per_call() {  # column annotated twin -> microseconds per call
  echo "($(median "$1" "$2" x) - $(median "$1" "$3" x)) * 1000000 / $n" | bc -l
}
if [ "$only" != calls ]; then
  printf 'expansion overhead, %d test attributes, medians of %d checks (CPU = user+sys):\n' \
    "$n" "$((2 * rounds))"
  for side in ours peer; do
    printf '  %s: %.3f s annotated, %.3f s written out (CPU %.3f s, %.3f s): %.1f us per call' \
      "$side" "$(median 3 "$side-annotated" x)" "$(median 3 "$side-twin" x)" \
      "$(median 4 "$side-annotated" x)" "$(median 4 "$side-twin" x)" \
      "$(per_call 4 "$side-annotated" "$side-twin")"
    printf ' (%.1f us by wall time)\n' "$(per_call 3 "$side-annotated" "$side-twin")"
  done
  b=
  if [ -n "$baseline" ]; then
    b=$(per_call 4 base-annotated ours-twin)
    printf '  baseline: %.3f s annotated (CPU %.3f s): %.1f us per call\n' \
      "$(median 3 base-annotated x)" "$(median 4 base-annotated x)" "$b"
  fi
  row "expansion per call (CPU)" "$(per_call 4 ours-annotated ours-twin)" \
    "$(per_call 4 peer-annotated peer-twin)" us "$b"
fi


# The same per-call cost in instructions, which the machine's load does not move: each crate
# of `counted` calls is type-checked once by rustc under callgrind (the whole compiler: the
# proc-macro server, the bridge and the core), after its dependencies are built.
if command -v valgrind >/dev/null && [ "${VORNIX_BENCH_CALLGRIND:-1}" != 0 ]; then
  counted=${VORNIX_BENCH_COUNTED:-300}
  counted_crates=()
  for crate in "${expansion[@]}"; do
    small=$crate-counted
    cp -R "$work/$crate" "$work/$small"
    sed -i "s/^name = \"$crate\"/name = \"$small\"/" "$work/$small/Cargo.toml"
    counted_crates+=("$small")
  done
  write_fns '#[vornix::test]\nasync fn f%d() {\n    let x = %d;\n    let _ = x + 1;\n}\n' \
    "$counted" > "$work/ours-annotated-counted/src/main.rs"
  [ -z "$baseline" ] ||
    cp "$work/ours-annotated-counted/src/main.rs" "$work/base-annotated-counted/src/main.rs"
  "$build/tools/vornix-expand" "$work/ours-annotated-counted/src/main.rs" \
    > "$work/ours-twin-counted/src/main.rs"
  write_fns '#[async_attributes::test]\nasync fn f%d() {\n    let x = %d;\n    let _ = x + 1;\n}\n' \
    "$counted" > "$work/peer-annotated-counted/src/main.rs"
  write_fns '#[test]\nfn f%d() {\n    async_std::task::block_on(async { {\n        let x = %d;\n        let _ = x + 1;\n    } })\n}\n' \
    "$counted" > "$work/peer-twin-counted/src/main.rs"
  instructions=$work/instructions.txt
  : > "$instructions"
  for crate in "${counted_crates[@]}"; do
    check "$crate" >/dev/null
    touch "$work/$crate/src/main.rs"
    rustc_cmd=$(cargo check -v --tests --manifest-path "$work/$crate/Cargo.toml" \
      --target-dir "$work/target-check" 2>&1 |
      sed -n "s/^ *Running \`\(.*rustc --crate-name ${crate//-/_} .*\)\`$/\1/p")
    [ -n "$rustc_cmd" ] || { echo "no rustc command for $crate" >&2; exit 1; }
    touch "$work/$crate/src/main.rs"
    (cd "$work/$crate" && eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      $rustc_cmd" >"$work/callgrind.log" 2>&1) ||
      { tail "$work/callgrind.log"; echo "counting $crate failed" >&2; exit 1; }
    echo "$crate x $(sed -n 's/.*Collected : //p' "$work/callgrind.log")" >> "$instructions"
  done
  results=$instructions
  per_call_ir() { echo "($(median 3 "$1" x) - $(median 3 "$2" x)) / $counted" | bc -l; }
  b=
  [ -z "$baseline" ] || b=$(per_call_ir base-annotated-counted ours-twin-counted)
  printf 'instructions per call (rustc under callgrind, %d calls):' "$counted"
  printf ' ours %.0f, peer %.0f' "$(per_call_ir ours-annotated-counted ours-twin-counted)" \
    "$(per_call_ir peer-annotated-counted peer-twin-counted)"
  [ -z "$b" ] || printf ', baseline %.0f' "$b"
  printf '\n'
  if [ -n "$b" ]; then b=$(echo "$b / 1000" | bc -l); fi
  row "expansion per call (instructions)" \
    "$(echo "$(per_call_ir ours-annotated-counted ours-twin-counted) / 1000" | bc -l)" \
    "$(echo "$(per_call_ir peer-annotated-counted peer-twin-counted) / 1000" | bc -l)" k "$b"

  # What a clean build at one job does, in instructions: every process of `cargo build -j1`
  # (cargo, rustc, the build scripts, the C++ compiler, assembler and linker) under callgrind,
  # the crates side by side. Unlike the times, the count does not move with the machine.
  if [ "$only" != calls ]; then
    counting=()
    for crate in "${crates[@]}"; do
      rm -rf "$work/target-$crate" "$work/callgrind-$crate"
      mkdir -p "$work/callgrind-$crate"
      (cd "$work/$crate" && valgrind --tool=callgrind --trace-children=yes \
        --callgrind-out-file="$work/callgrind-$crate/%p.out" \
        cargo build -q -j1 --target-dir "$work/target-$crate" >"$work/callgrind-$crate.log" 2>&1) &
      counting+=("$!")
    done
    for ((i = 0; i < ${#crates[@]}; i++)); do
      wait "${counting[i]}" || {
        tail "$work/callgrind-${crates[i]}.log"
        echo "counting the build of ${crates[i]} failed" >&2
        exit 1
      }
    done
    by_program() {  # crate -> "instructions program" lines, the dearest first
      awk '/^cmd:/ {
             n = split($2, path, "/"); program = path[n]
             if (program == "rustc" && match($0, /--crate-name [^ ]+/))
               program = "rustc " substr($0, RSTART + 13, RLENGTH - 13)
             else if (program ~ /^build[-_]script/) program = "build script run"
           }
           /^summary:/ { total[program] += $2 }
           END { for (p in total) printf "%.0f %s\n", total[p], p }' "$work/callgrind-$1"/*.out |
        sort -rn
    }
    echo 'a clean build at -j1, instructions of every process (G = 10^9):'
    for crate in "${crates[@]}"; do
      all=$(by_program "$crate" | awk '{s += $1} END {printf "%.0f", s}')
      printf '  %s: %.2f G:' "$crate" "$(echo "$all / 10^9" | bc -l)"
      by_program "$crate" | head -n 5 |
        awk '{printf " %s %.2f G;", substr($0, index($0, " ") + 1), $1 / 1e9}'
      printf '\n'
      eval "ir_$crate=$all"
    done
    b=
    [ -z "$baseline" ] || b=$(echo "${ir_base:?} / 10^9" | bc -l)
    row "clean build -j1, instructions" "$(echo "${ir_ours:?} / 10^9" | bc -l)" \
      "$(echo "${ir_peer:?} / 10^9" | bc -l)" G "$b"
  fi
fi

printf '\nload average after: %s (%d cores); taken %s\n\n' "$(cut -d' ' -f1-3 /proc/loadavg)" \
  "$default_jobs" "$(date -u '+%Y-%m-%d %H:%M UTC')"
header='| measure (medians of '"$rounds"' rounds) | peer | ours | ours / peer |'
rule='|---|---|---|---|'
if [ -n "$baseline" ]; then
  header+=' baseline | baseline / peer |'
  rule+='---|---|'
fi
printf '%s\n%s\n' "$header" "$rule"
printf '%s\n' "${table[@]}"
