#!/usr/bin/env bash
# Runs the cargo tests one package at a time, so that each package builds `vornix` with its own
# features (the ui-* variants depend on that), then builds the runtime crate with the other
# feature sets, then runs the runtime's run-pass tests with the core compiled by clang++ (where
# installed): another compiler than the default, which takes none of GCC's own options.
# Uses the private offline cargo home. Runs every step and exits non-zero if any of them failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1) || exit 1

packages=(vornix-macros)
for manifest in testing/*/Cargo.toml; do
  packages+=("$(sed -n 's/^name = "\(.*\)"/\1/p' "$manifest" | head -n 1)")
done

failed=()
run() {
  local shown="${CXX:+CXX=$CXX }cargo $*"
  printf '\n--> %s\n' "$shown"
  cargo "$@" || failed+=("$shown")
}

for package in "${packages[@]}"; do
  run test -p "$package"
done
run test -p vornix --lib --no-default-features --features rt
run build -p vornix --no-default-features
if command -v clang++ >/dev/null; then
  CXX=clang++ run test -p vornix --test main_attr --test test_attr --test select \
    --target-dir target/clang
else
  echo "cargo tests: the core through clang++ SKIPPED: clang++ is not installed"
fi

if ((${#failed[@]})); then
  printf '\ncargo tests failed:\n' >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "cargo tests passed"
