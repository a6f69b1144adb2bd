#!/usr/bin/env bash
# What an async-macro crate adds to the clean build of a typical application: a small binary
# crate that already uses serde (with derive), serde_json, thiserror and derive_more, in three
# variants that differ only in their entry point:
#
#   base  plain `fn main`, no async-macro crate;
#   ours  `#[vornix::main]` and a `#[vornix::test]`, through the stand-in runtime
#         testing/vornix and the packaged copy of this crate (as from a registry);
#   peer  `#[async_attributes::main]` and `#[async_attributes::test]` (Debian's
#         librust-async-attributes-dev 1.1.2, syn 1 with "full"), with a few-line stand-in
#         for the `async_std::task::block_on` that its expansion calls.
#
# The crate's marginal cost is that of its variant less that of base, so what the application
# compiles anyway (syn for the derives, serde, serde_json) counts only where the macro crate
# makes it dearer (syn rebuilt with more features).
#
# 1. Wall and CPU time of clean `cargo build -j2` (and the JOBS list: VORNIX_BENCH_JOBS, default
#    "2") of each variant, interleaved: every round builds each variant once per job count from
#    an empty target directory, the order of the variants rotating between rounds, so that a
#    change of the machine's load hits all of them. Medians, best rounds and the load average.
# 2. With valgrind (and VORNIX_BENCH_CALLGRIND not 0): the instructions of every process of a
#    clean `cargo build -j1` of each variant (callgrind, --trace-children=yes), summed, and split
#    by program (cc1plus, rustc by crate, build scripts compiled and run, as, ld). The three
#    builds run side by side; the count does not move with the machine's load.
#
# The expansion per call in instructions is bench/clean-build.sh's measure:
# `VORNIX_BENCH_ONLY=calls bench/clean-build.sh` prints it alone.
#
# Usage: bench/typical-app.sh [rounds]   (default 5)
# VORNIX_BENCH_CRATE=DIR measures another copy of this repository as "ours" (say one whose build
# script compiles another partition of the core); VORNIX_BENCH_DIR (default
# target-bench/typical-app) chooses where things go. A benchmark,
# never part of the test command; incremental compilation is off, as for a fresh checkout in CI.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
read -r -a job_counts <<<"${VORNIX_BENCH_JOBS:-2}"
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
work=${VORNIX_BENCH_DIR:-$root/target-bench/typical-app}
crate_dir=$(cd "${VORNIX_BENCH_CRATE:-$root}" && pwd)

needed=(librust-serde-dev librust-serde-derive-dev librust-serde-json-dev librust-thiserror-dev
        librust-derive-more-dev librust-async-attributes-dev)
"$root/scripts/apt-install.sh" typical-app "${needed[@]}"

rm -rf "$work"
mkdir -p "$work"
make_crate() {  # dir name dependency-lines...
  local dir=$1 name=$2
  shift 2
  mkdir -p "$dir/src"
  {
    printf '[package]\nname = "%s"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n' \
      "$name"
    printf '[dependencies]\n'
    printf '%s\n' "$@"
  } > "$dir/Cargo.toml"
}

# This crate as a user gets it: packaged and unpacked, as cargo unpacks a registry crate.
cargo package -q --no-verify --allow-dirty --manifest-path "$crate_dir/Cargo.toml" \
  --target-dir "$work/package" >/dev/null
crate_file=$(echo "$work"/package/package/vornix-macros-*.crate)
tar -xzf "$crate_file" -C "$work/package"
macros=$work/package/$(basename "$crate_file" .crate)
# The stand-in runtime, pointed at that copy.
cp -R "$crate_dir/testing/vornix" "$work/vornix"
rm -rf "$work/vornix/tests"
sed -i "s|^vornix-macros = { path = \"../..\" }|vornix-macros = { path = \"$macros\" }|" \
  "$work/vornix/Cargo.toml"
grep -q "path = \"$macros\"" "$work/vornix/Cargo.toml" ||
  { echo "cannot point testing/vornix at the packaged crate" >&2; exit 1; }
sed -i '/^\[\[test\]\]/,$d' "$work/vornix/Cargo.toml"
# The name the peer's expansion calls.
make_crate "$work/async-std" async-std
cp "$root/bench/peer-block-on.rs" "$work/async-std/src/lib.rs"

common_deps=('serde = { version = "1", features = ["derive"] }' 'serde_json = "1"'
             'thiserror = "1"' 'derive_more = "0.99"')
# The application: a config read from JSON, an error type, a newtype with derived arithmetic.
app_body() {  # attribute-of-main async-keyword test-attribute
  cat <<RUST
use derive_more::{Add, Display, From};
use serde::{Deserialize, Serialize};

#[derive(Debug, Clone, Copy, PartialEq, Add, From, Display, Serialize, Deserialize)]
#[display(fmt = "{} ms", _0)]
struct Millis(u64);

#[derive(Debug, Serialize, Deserialize)]
struct Job {
    name: String,
    #[serde(default)]
    tags: Vec<String>,
    timeout: Millis,
    retries: Option<u32>,
}

#[derive(Debug, thiserror::Error)]
enum AppError {
    #[error("bad job description: {0}")]
    Parse(#[from] serde_json::Error),
    #[error("job {name} has no time left ({left})")]
    Expired { name: String, left: Millis },
}

fn plan(text: &str) -> Result<Vec<Job>, AppError> {
    let mut jobs: Vec<Job> = serde_json::from_str(text)?;
    for job in &mut jobs {
        job.timeout = job.timeout + Millis::from(job.retries.unwrap_or(0) as u64 * 100);
        if job.timeout.0 == 0 {
            return Err(AppError::Expired { name: job.name.clone(), left: job.timeout });
        }
    }
    Ok(jobs)
}

$1
${2}fn main() {
    let text = r#"[{"name": "build", "timeout": 500, "retries": 2}, {"name": "test", "tags": ["a"], "timeout": 10, "retries": null}]"#;
    match plan(text) {
        Ok(jobs) => println!("{}", serde_json::to_string_pretty(&jobs).unwrap()),
        Err(e) => eprintln!("{e}"),
    }
}

$3
${2}fn plans_the_sample() {
    assert!(plan("[]").unwrap().is_empty());
}
RUST
}
variants=(base ours peer)
make_crate "$work/base" typical-app "${common_deps[@]}"
app_body '' '' '#[test]' > "$work/base/src/main.rs"
make_crate "$work/ours" typical-app "${common_deps[@]}" "vornix = { path = \"$work/vornix\" }"
app_body '#[vornix::main]' 'async ' '#[vornix::test]' > "$work/ours/src/main.rs"
make_crate "$work/peer" typical-app "${common_deps[@]}" 'async-attributes = "1.1.2"' \
  "async-std = { path = \"$work/async-std\" }"
app_body '#[async_attributes::main]' 'async ' '#[async_attributes::test]' \
  > "$work/peer/src/main.rs"
for v in "${variants[@]}"; do
  printf '\n[workspace]\n' >> "$work/$v/Cargo.toml"
  (cd "$work/$v" && cargo generate-lockfile -q)
  # Once, to fail early on a broken variant (and to check that its test runs).
  cargo test -q -j6 --manifest-path "$work/$v/Cargo.toml" --target-dir "$work/target-check" \
    >"$work/check-$v.log" 2>&1 || { cat "$work/check-$v.log"; echo "$v does not build" >&2; exit 1; }
done

# --- wall time of clean builds ---
results=$work/clean-builds.txt
: > "$results"
TIMEFORMAT='%R %U %S'
clean_build() {  # variant jobs -> appends "variant jobs wall cpu load" to $results
  local v=$1 jobs=$2 times load
  rm -rf "$work/target-$v"
  load=$(cut -d' ' -f1 /proc/loadavg)
  times=$({ time cargo build -q -j "$jobs" --manifest-path "$work/$v/Cargo.toml" \
    --target-dir "$work/target-$v" >"$work/build.log" 2>&1; } 2>&1) ||
    { cat "$work/build.log"; echo "building $v failed" >&2; exit 1; }
  read -r wall user sys <<<"$times"
  echo "$v $jobs $wall $(echo "$user + $sys" | bc -l) $load" >> "$results"
}
printf 'clean builds: %d rounds at -j %s, load average before: %s\n' "$rounds" \
  "${job_counts[*]}" "$(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
  for jobs in "${job_counts[@]}"; do
    for ((i = 0; i < ${#variants[@]}; i++)); do
      clean_build "${variants[(i + r) % ${#variants[@]}]}" "$jobs"
    done
  done
  printf '  round %d done, load %s\n' "$((r + 1))" "$(cut -d' ' -f1 /proc/loadavg)"
done
median() {  # column variant jobs -> median of that column over the rounds
  awk -v c="$1" -v k="$2 $3" '$1" "$2 == k {print $c}' "$results" | sort -g |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
best() {  # variant jobs -> the shortest wall time over the rounds
  awk -v k="$1 $2" '$1" "$2 == k {print $3}' "$results" | sort -g | head -n 1
}
# Paired by round: the difference of a variant's build and the base build of the same round.
marginal() {  # variant jobs -> median over the rounds of (variant - base) wall time
  awk -v v="$1" -v j="$2" '$2 == j && ($1 == v || $1 == "base") {
      n[$1]++; t[$1, n[$1]] = $3 }
    END { for (i = 1; i <= n[v]; i++) print t[v, i] - t["base", i] }' "$results" | sort -g |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
loads=$(awk '{print $5}' "$results" | sort -g | sed -n '1p;$p' | paste -sd- -)
table=()
for jobs in "${job_counts[@]}"; do
  for v in "${variants[@]}"; do
    printf '  -j%s %s: median wall %.2f s, CPU %.2f s, best %.2f s\n' "$jobs" "$v" \
      "$(median 3 "$v" "$jobs")" "$(median 4 "$v" "$jobs")" "$(best "$v" "$jobs")"
  done
  ours=$(marginal ours "$jobs")
  peer=$(marginal peer "$jobs")
  table+=("$(printf '| clean build -j%s, marginal wall (median of paired rounds) | %+.2f s | %+.2f s | %.2fx |' \
    "$jobs" "$peer" "$ours" "$(echo "$ours / $peer" | bc -l)")")
  table+=("$(printf '| clean build -j%s, marginal CPU (medians) | %+.2f s | %+.2f s | %.2fx |' "$jobs" \
    "$(echo "$(median 4 peer "$jobs") - $(median 4 base "$jobs")" | bc -l)" \
    "$(echo "$(median 4 ours "$jobs") - $(median 4 base "$jobs")" | bc -l)" \
    "$(echo "($(median 4 ours "$jobs") - $(median 4 base "$jobs")) / ($(median 4 peer "$jobs") - $(median 4 base "$jobs"))" | bc -l)")")
done

# --- instructions of a clean -j1 build ---
if command -v valgrind >/dev/null && [ "${VORNIX_BENCH_CALLGRIND:-1}" != 0 ]; then
  counting=()
  for v in "${variants[@]}"; do
    rm -rf "$work/target-$v" "$work/callgrind-$v"
    mkdir -p "$work/callgrind-$v"
    (cd "$work/$v" && valgrind --tool=callgrind --trace-children=yes \
      --callgrind-out-file="$work/callgrind-$v/%p.out" \
      cargo build -q -j1 --target-dir "$work/target-$v" >"$work/callgrind-$v.log" 2>&1) &
    counting+=("$!")
  done
  for ((i = 0; i < ${#variants[@]}; i++)); do
    wait "${counting[i]}" || {
      tail "$work/callgrind-${variants[i]}.log"
      echo "counting the build of ${variants[i]} failed" >&2
      exit 1
    }
  done
  # Programs by kind: cc1plus, as, the linkers, cargo, rustc by crate (a build script's
  # compile is "rustc build_script_build <package>"), a build script's run.
  by_program() {  # variant -> "instructions program" lines, the dearest first
    awk '/^cmd:/ {
           n = split($2, path, "/"); program = path[n]
           if (program == "rustc" && match($0, /--crate-name [^ ]+/)) {
             name = substr($0, RSTART + 13, RLENGTH - 13)
             if (name == "build_script_build" && match($0, /[^ ]*\/build\.rs|[^ ]*\/build\/[^ ]*\.rs/))
               name = name " " substr($0, RSTART, RLENGTH)
             program = "rustc " name
           } else if (program ~ /^build[-_]script/) program = "build script run"
         }
         /^summary:/ { total[program] += $2 }
         END { for (p in total) printf "%.0f %s\n", total[p], p }' "$work/callgrind-$1"/*.out |
      sort -rn
  }
  kind_of() {  # a program name -> its kind
    case $1 in
      cc1plus) echo cc1plus ;;
      "rustc build_script_build"*) echo "build scripts (compile)" ;;
      "build script run") echo "build scripts (run)" ;;
      rustc\ *) echo "rustc (crates)" ;;
      *) echo "other ($1)" ;;
    esac
  }
  declare -A kinds
  for v in "${variants[@]}"; do
    while read -r count program; do
      k=$(kind_of "$program")
      kinds[$v,$k]=$(( ${kinds[$v,$k]:-0} + count ))
      kinds[$v,all]=$(( ${kinds[$v,all]:-0} + count ))
      kinds[names,$k]=1
    done < <(by_program "$v")
    by_program "$v" > "$work/programs-$v.txt"
  done
  echo 'a clean build at -j1, instructions of every process (G = 10^9):'
  for v in "${variants[@]}"; do
    printf '  %s: %.2f G:' "$v" "$(echo "${kinds[$v,all]} / 10^9" | bc -l)"
    head -n 6 "$work/programs-$v.txt" |
      awk '{printf " %s %.2f G;", substr($0, index($0, " ") + 1), $1 / 1e9}'
    printf '\n'
  done
  # What differs from base, program by program (the crates that only one variant compiles,
  # and those it compiles at another cost, such as syn with more features).
  for v in ours peer; do
    echo "  $v against base, by program (G):"
    join -1 2 -2 2 -a 1 -a 2 -e 0 -o 0,1.1,2.1 -t $'\t' \
      <(awk '{c = $1; $1 = ""; print c "\t" substr($0, 2)}' "$work/programs-$v.txt" | sort -t $'\t' -k2) \
      <(awk '{c = $1; $1 = ""; print c "\t" substr($0, 2)}' "$work/programs-base.txt" | sort -t $'\t' -k2) |
      awk -F '\t' '{d = $2 - $3; if (d > 5e7 || d < -5e7) printf "%.0f\t%s\n", d, $1}' | sort -rn |
      awk -F '\t' '{printf "    %+.2f %s\n", $1 / 1e9, $2}'
  done
  g() { echo "${kinds[$1,$2]:-0} / 10^9" | bc -l; }
  row_ir() {  # label kind
    local o p
    o=$(echo "$(g ours "$2") - $(g base "$2")" | bc -l)
    p=$(echo "$(g peer "$2") - $(g base "$2")" | bc -l)
    table+=("$(printf '| %s | %+.2f G | %+.2f G | %s |' "$1" "$p" "$o" \
      "$(if [ "$(echo "$p > 0.05 || $p < -0.05" | bc)" = 1 ]; then
           printf '%.2fx' "$(echo "$o / $p" | bc -l)"; else echo -; fi)")")
  }
  row_ir 'clean build -j1, marginal instructions, all processes' all
  for k in cc1plus "rustc (crates)" "build scripts (compile)" "build scripts (run)"; do
    row_ir "  of which $k" "$k"
  done
  printf '  base itself: %.2f G\n' "$(g base all)"
fi

printf '\nload average after: %s (%d cores); taken %s; clean-build loads %s\n\n' \
  "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)" "$(date -u '+%Y-%m-%d %H:%M UTC')" "$loads"
printf '| measure (%d rounds; marginal = variant - base) | peer | ours | ours / peer |\n' "$rounds"
printf '|---|---|---|---|\n'
printf '%s\n' "${table[@]}"
