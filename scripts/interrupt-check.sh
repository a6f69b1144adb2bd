#!/usr/bin/env bash
# Kills a build of the stand-in runtime's tests (a user of the macros) with SIGKILL at several
# moments, then builds them again in the same target directory and runs them: each must pass. The moments follow the build, not the clock: while cargo compiles the build script,
# a while after the first C++ compiler started, and after the archive was made, while rustc
# compiles the proc-macro. Odd rounds kill the whole session (as a terminal's or a CI job's
# kill does, the compilers with it), even rounds kill cargo alone and leave its compilers
# running, as orphans that may still write their files while the next build runs.
# Usage: scripts/interrupt-check.sh [target-dir]   (default target-interrupt/ in the repository)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
target=${1:-$root/target-interrupt}
log=$(mktemp "${TMPDIR:-/tmp}/vornix-interrupt.XXXXXX")
trap 'rm -f "$log"' EXIT

# Waits until `condition` holds (up to a minute) or the build ended; false if it ended first.
wait_for() {  # pid condition...
  local pid=$1 tries=0
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    ((++tries < 3000)) || return 1
    sleep 0.02
  done
}
compiling() { pgrep -s "$1" cc1plus >/dev/null || pgrep -s "$1" -f 'clang.*-cc1' >/dev/null; }
script_building() { pgrep -s "$1" -f 'crate-name build_script_build' >/dev/null; }
archived() { compgen -G "$target/debug/build/vornix-macros-*/out/libvornix_core.a" >/dev/null; }

# (what to wait for, seconds more)
moments=("script_building 0.1" "compiling 0.1" "compiling 0.5" "compiling 1.0" "compiling 1.5"
         "compiling 2.0" "archived 0" "archived 0.2")
round=0
for moment in "${moments[@]}"; do
  read -r condition delay <<<"$moment"
  round=$((round + 1))
  rm -rf "$target"
  # The same command as the build after it: another one would build the macros' build
  # script into a directory of its own, untouched by the kill.
  setsid cargo test -q -j4 -p vornix --no-run --target-dir "$target" >"$log" 2>&1 &
  pid=$!
  if [ "$condition" = archived ]; then
    reached() { archived; }
  else
    reached() { "$condition" "$pid"; }
  fi
  if ! wait_for "$pid" reached; then
    echo "interrupt-check: the build ended before '$condition'" >&2
    wait "$pid" || { tail -n 30 "$log" >&2; exit 1; }
    continue
  fi
  sleep "$delay"
  if ((round % 2)); then
    kill -KILL -- "-$pid" 2>/dev/null || true
    how="session"
  else
    kill -KILL "$pid" 2>/dev/null || true
    how="cargo alone"
  fi
  wait "$pid" 2>/dev/null || true
  if ! cargo test -q -j4 -p vornix --target-dir "$target" >"$log" 2>&1; then
    echo "interrupt-check: killed at '$condition' + $delay s ($how): the next build or its tests failed" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  echo "interrupt-check: killed at '$condition' + $delay s ($how): built again, tests pass"
done
