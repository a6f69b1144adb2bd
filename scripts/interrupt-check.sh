#!/usr/bin/env bash
# Kills a build of the crate with SIGKILL at several moments, then builds again in the same
# target directory and runs the stand-in runtime's tests (a user of the macros): each must
# pass. Odd rounds kill the whole process group (as a terminal's or a CI job's kill does, the
# compilers with it), even rounds kill cargo alone and leave its compilers running, as
# orphans that may still write their files while the next build runs.
# Usage: scripts/interrupt-check.sh [target-dir]   (default target-interrupt/ in the repository)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
target=${1:-$root/target-interrupt}
log=$(mktemp "${TMPDIR:-/tmp}/vornix-interrupt.XXXXXX")
trap 'rm -f "$log"' EXIT

# Seconds after the start of a clean build: while cargo compiles the build script, while the
# compilers run, about when the archive is made, while rustc compiles the proc-macro.
moments=(0.3 1.0 1.6 2.2 2.8 3.4 4.0 5.0)
round=0
for moment in "${moments[@]}"; do
  round=$((round + 1))
  rm -rf "$target"
  setsid cargo build -q -j4 -p vornix-macros --target-dir "$target" >"$log" 2>&1 &
  pid=$!
  sleep "$moment"
  if ((round % 2)); then
    kill -KILL -- "-$pid" 2>/dev/null || true
    how="process group"
  else
    kill -KILL "$pid" 2>/dev/null || true
    how="cargo alone"
  fi
  wait "$pid" 2>/dev/null || true
  if ! cargo test -q -j4 -p vornix --target-dir "$target" >"$log" 2>&1; then
    echo "interrupt-check: killed at $moment s ($how): the next build or its tests failed" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  echo "interrupt-check: killed at $moment s ($how): built again, tests pass"
done
