#!/usr/bin/env bash
# Runs Debian's rust-analyzer, as an editor would, on the demo and on a small crate holding the
# common mistakes, and checks that the macros expand inside the IDE, that each mistake shows as
# one diagnostic at its place, and that completion works inside an annotated function's body.
# Offline: crates come from Debian, as for every other step. Not part of the test command (it
# installs rust-analyzer and the standard library's sources, some 60 MB).
# Usage: scripts/ide-check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Without the recommended packages, which would put a second rustc and cargo on PATH.
"$root/scripts/apt-install.sh" ide-check --no-install-recommends rust-web-analyzer rust-web-src \
  python3
"$root/scripts/setup.sh" >/dev/null

# rustup's proxy of the same name would shadow Debian's binary.
analyzer=/usr/bin/rust-analyzer
library=/usr/lib/rustlib/src/rust/library
[ -x "$analyzer" ] || { echo "ide-check: $analyzer is missing" >&2; exit 1; }
[ -f "$library/std/Cargo.toml" ] || { echo "ide-check: $library holds no std" >&2; exit 1; }
# The macros are built by this rustc and expanded by the proc-macro server of its own sysroot,
# which has to speak the same proc-macro interface.
server="$(rustc --print sysroot)/libexec/rust-analyzer-proc-macro-srv"
[ -x "$server" ] || { echo "ide-check: $(rustc --version) has no $server" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vornix-ide.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/ide-check.py" --root "$root" --work "$work" --analyzer "$analyzer" \
  --library "$library" --proc-macro-srv "$server"
