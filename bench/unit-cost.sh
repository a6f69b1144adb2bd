#!/usr/bin/env bash
# What one compile unit of the core costs g++, in instructions (callgrind, every process of the
# compiler driver: cc1plus and the assembler), compiled as the build script compiles a unit:
# a generated file that #includes the sources, with the build script's flags.
#
# Usage: bench/unit-cost.sh LEVEL SOURCE...   (LEVEL as for -O: 0, g, 1, 2, s)
#        bench/unit-cost.sh LEVEL @LIST       (the sources of a file, one a line, # comments)
# Prints "cc1plus <M> as <M>" in millions of instructions. VORNIX_UNIT_FLAGS adds flags (say
# -fsyntax-only, or -DNAME to try a change); CXX chooses the compiler (default g++).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
level=$1
shift
sources=()
for arg in "$@"; do
  if [[ $arg == @* ]]; then
    while read -r line; do
      [[ -z $line || $line == \#* ]] || sources+=("$line")
    done < "${arg#@}"
  else
    sources+=("$arg")
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/unit-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT
for s in "${sources[@]}"; do
  printf '#include "%s/%s"\n' "$root" "$s"
done > "$work/unit.cpp"
# shellcheck disable=SC2086
valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/%p.out" \
  "${CXX:-g++}" "-O$level" -ffunction-sections -fdata-sections -fPIC -m64 -I "$root" \
  -std=c++20 -pipe ${VORNIX_UNIT_FLAGS:-} -c "$work/unit.cpp" -o "$work/unit.o" \
  >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
awk '/^cmd:/ { n = split($2, p, "/"); prog = p[n] }
     /^summary:/ { t[prog] += $2 }
     END { printf "cc1plus %.0f as %.0f\n", t["cc1plus"] / 1e6, t["as"] / 1e6 }' "$work"/*.out
