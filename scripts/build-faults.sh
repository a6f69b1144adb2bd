#!/usr/bin/env bash
# Builds the crate with compilers and flags that cannot work and checks what the user reads:
# the build fails, and its message names the compiler, its version and the cause. Then checks
# that a jobserver named by descriptors that are not a pipe is left alone (the build script
# writes nothing but its own lines to stdout), and that the unoptimised units get
# -ffold-simple-inlines where the compiler takes it.
#
# Cases:
#   CXX=<wrapper>           compiles every unit but emits none of the templates it uses,
#                           leaving them to a library that does not have them (as a Clang
#                           whose headers need a newer libstdc++ than it links does): the link
#                           check names the undefined symbols
#   CXXFLAGS=-fno-exceptions  the flags, not the compiler, are blamed
#   CXX=<wrapper, exit 0>   a "compiler" that succeeds without writing an object
#   CXX=<no such file>      the compiler could not be started
# Usage: scripts/build-faults.sh [target-dir]   (default target-faults/ in the repository)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME CARGO_INCREMENTAL=0
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
target=${1:-$root/target-faults}
work=$(mktemp -d "${TMPDIR:-/tmp}/vornix-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

printf '#!/bin/sh\nexit 0\n' > "$work/silent-cxx"
# Inline templates too: the core's own containers are all inline.
printf '#!/bin/sh\nexec c++ "$@" -fno-implicit-templates -fno-implicit-inline-templates\n' \
  >"$work/unlinkable-cxx"
chmod +x "$work/silent-cxx" "$work/unlinkable-cxx"

# case name, expected parts of the message (one per line), then `--` and the environment.
expect_failure() {
  local name=$1 parts=$2 log=$work/$1.log
  shift 2
  [ "$1" = -- ] && shift
  if env "$@" cargo build -q -j4 -p vornix-macros --target-dir "$target/$name" >"$log" 2>&1; then
    echo "build-faults: $name: the build succeeded" >&2
    failed=1
    return
  fi
  local missing=0
  while IFS= read -r part; do
    grep -qF -- "$part" "$log" || { echo "build-faults: $name: missing: $part" >&2; missing=1; }
  done <<<"$parts"
  if ((missing)); then
    sed 's/^/    /' "$log" | head -n 40 >&2
    failed=1
  else
    echo "build-faults: $name: fails as it should"
  fi
}

expect_failure unlinkable "does not link with \`-lstdc++\`
compiler: $work/unlinkable-cxx (
undefined symbols:" -- CXX="$work/unlinkable-cxx"

expect_failure no-exceptions "compiler: /usr/bin/c++ (c++ (
(\`-fno-exceptions\`) cause this
exception handling disabled" -- CXXFLAGS=-fno-exceptions

expect_failure silent-wrapper "compiler: $work/silent-cxx (
wrote no object" -- CXX="$work/silent-cxx"

expect_failure missing-compiler "compiler: $work/no-such-c++ (version unknown
could not be started" -- CXX="$work/no-such-c++"

# The build script run by hand under a jobserver named by the standard streams: it must
# neither write a token to stdout nor wait for one on stdin.
cargo build -q -j4 -p vornix-macros --target-dir "$target/streams"
script=$(ls -t "$target"/streams/debug/build/vornix-macros-*/build-script-build | head -n 1)
out=$work/streams-out
mkdir -p "$out"
if ! CARGO_MAKEFLAGS='-j --jobserver-auth=1,1' OUT_DIR="$out" TARGET=x86_64-unknown-linux-gnu \
  HOST=x86_64-unknown-linux-gnu CARGO_MANIFEST_DIR="$root" timeout 120 "$script" \
  </dev/null >"$work/streams.stdout" 2>"$work/streams.stderr"; then
  echo "build-faults: the build script failed under --jobserver-auth=1,1" >&2
  cat "$work/streams.stderr" >&2
  failed=1
elif grep -qv -e '^cargo:' -e '^compiler: ' -e '^[0-9]* units (' "$work/streams.stdout"; then
  echo "build-faults: stray output under --jobserver-auth=1,1:" >&2
  grep -v -e '^cargo:' -e '^compiler: ' -e '^[0-9]* units (' "$work/streams.stdout" | od -c | head >&2
  failed=1
else
  echo "build-faults: --jobserver-auth=1,1 left alone: $(grep ' units (' "$work/streams.stdout")"
fi

# A compiler that takes -ffold-simple-inlines (GCC 12 and later) gets it for the unoptimised
# units: a check of the option that always failed would go unnoticed but in the build's cost.
if c++ -ffold-simple-inlines -fsyntax-only -x c++ /dev/null 2>/dev/null &&
  ! grep -q ' units (.*-O0 with -ffold-simple-inlines' "$work/streams.stdout"; then
  echo "build-faults: c++ takes -ffold-simple-inlines, but the build script did not use it:" >&2
  grep ' units (' "$work/streams.stdout" >&2
  failed=1
fi

exit "$failed"
