#!/usr/bin/env bash
# Clean builds of the crate at -j1, -j2, -j4 and cargo's default jobs, and one more in a
# target directory of another name and depth: the proc-macro library must be the same file,
# byte for byte, in all of them.
# Usage: scripts/reproducible-check.sh [work-dir]   (default target-reproducible/ in the repository)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
work=${1:-$root/target-reproducible}
rm -rf "$work"

library() {  # target-dir -> the proc-macro library it holds
  local found=("$1"/debug/deps/libvornix_macros-*.so)
  ((${#found[@]} == 1)) || { echo "reproducible-check: expected one library in $1" >&2; exit 1; }
  echo "${found[0]}"
}
builds=(j1:-j1 j2:-j2 j4:-j4 default: elsewhere/a/much/longer/path:-j2)
first=
for build in "${builds[@]}"; do
  dir=$work/${build%%:*}
  flag=${build#*:}
  cargo build -q ${flag:+"$flag"} -p vornix-macros --target-dir "$dir"
  lib=$(library "$dir")
  if [ -z "$first" ]; then
    first=$lib
  elif ! cmp "$first" "$lib"; then
    echo "reproducible-check: $lib differs from $first" >&2
    exit 1
  fi
  echo "reproducible-check: ${build%%:*} (${flag:-default jobs}): $(sha256sum <"$lib" | cut -c1-16)"
done
echo "reproducible-check: the same library from ${#builds[@]} clean builds"
