#!/bin/sh
# A return type nested 100,000 deep, expanded by vornix-expand under a limited address space:
# not every stack segment that the nesting goes on in can be reserved, and the tool must still
# end with an answer (the expansion, or the nesting or memory error), never a crash.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk 'BEGIN {
  n = 100000
  printf "#[vornix::main]\nasync fn main() -> "
  for (i = 0; i < n; i++) printf "Option<"
  printf "u8"
  for (i = 0; i < n; i++) printf ">"
  printf " {}\n"
}' >"$dir/deep.rs"
for limit in 600000 100000; do
  (ulimit -v "$limit" && exec "$tool" "$dir/deep.rs") >"$dir/out" 2>"$dir/err"
  status=$?
  echo "address space $limit KiB: exit status $status"
  case $status in
    0) ;;
    1) grep -q -e "nesting too deep" -e "out of memory" "$dir/err" || {
         echo "an error other than the nesting or memory one:"
         head -c 400 "$dir/err"
         exit 1
       } ;;
    *) exit 1 ;;
  esac
done
