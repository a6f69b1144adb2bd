#!/usr/bin/env bash
# Builds and runs the demo program: an `async fn main` under #[vornix::main], using the
# stand-in runtime in testing/vornix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
exec cargo run --quiet -p demo "$@"
