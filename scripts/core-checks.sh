#!/usr/bin/env bash
# Checks that hold the core's sources together:
#  - every source of core-sources.txt, the platform files included, compiles as ONE unit (one
#    file that includes them all, in the list's order), with g++ and clang++ where present, with
#    the containers' checks and without: the crate's build compiles them in a few such units,
#    and a file-local name that two sources share breaks only there;
#  - no source or header of the core (syntax/, src/) includes <vector>, <optional>, <string>,
#    <string_view>, <span> or <array>, or uses their types, directly or through another header:
#    the core's own Vec, Opt, Text, TextView and Slice cost the compiler a fraction of what
#    those do in every unit (tools/ and tests/ may use them).
# Usage: scripts/core-checks.sh [ROOT]   (ROOT: the tree to check, by default this repository)
# Exits non-zero, saying why, when a check fails.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/core-checks.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  printf 'core-checks: %s\n' "$*" >&2
  failed=1
}

grep -v -e '^#' -e '^\[' -e '^[[:space:]]*$' "$root/core-sources.txt" |
  while read -r source; do printf '#include "%s/%s"\n' "$root" "$source"; done >"$work/core.cpp"

compilers=()
for cxx in g++ clang++; do
  if command -v "$cxx" >/dev/null; then compilers+=("$cxx"); fi
done
((${#compilers[@]})) || fail "neither g++ nor clang++ is installed"
for cxx in "${compilers[@]}"; do
  for mode in "" -DVORNIX_CHECKED; do
    # -H lists every header the unit reads, the standard library's among them.
    # shellcheck disable=SC2086
    if ! "$cxx" -std=c++20 -fsyntax-only -H -I "$root" $mode "$work/core.cpp" 2>"$work/log"; then
      sed -e '/^Multiple include guards/,$d' -e '/^\.\+ /d' "$work/log" | head -n 30 >&2
      fail "the core does not compile as one unit with $cxx ${mode:-(no checks)}"
      continue
    fi
    # The core's file nearest above each inclusion of those headers.
    includers=$(awk -v root="$root/" '
      /^\.+ / {
        depth = index($0, " ") - 1
        path[depth] = substr($0, depth + 2)
        if (path[depth] ~ /\/(vector|optional|string|string_view|span|array)$/) {
          for (d = depth - 1; d > 0 && index(path[d], root) != 1; --d) {}
          print (d > 0 ? path[d] : "the unit") " includes " path[depth]
        }
      }' "$work/log" | sort -u)
    [[ -z $includers ]] || fail "with $cxx the core reads a standard container header:" "$includers"
  done
done

# Comments may name the standard types; code may not.
while IFS= read -r file; do
  sed -e 's|//.*$||' "$root/$file" |
    grep -n -E '#[[:space:]]*include[[:space:]]*<(vector|optional|string|string_view|span|array)>|std::(vector|optional|nullopt|make_optional|(u8|u16|u32)?string(_view)?|span|array)\b' |
    sed "s|^|$file:|" || true
done < <(cd "$root" && find syntax src -name '*.h' -o -name '*.cpp' | sort) >"$work/uses"
[[ ! -s $work/uses ]] || fail "standard containers in the core:" "$(cat "$work/uses")"

((failed == 0)) && echo "core checks passed"
exit "$failed"
