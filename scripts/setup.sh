#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and writes a private cargo
# home that resolves crates from Debian's packaged sources (this machine has no crates.io).
# Nothing outside the repository's .cargo-home/ is configured, so a normal cargo set-up is
# never affected.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake ninja-build g++ clang-format clang-tidy libgtest-dev libbenchmark-dev
          librust-trybuild-dev librust-cc-dev clang libclang-rt-dev valgrind)
"$root/scripts/apt-install.sh" setup "${packages[@]}"

home="$root/.cargo-home"
mkdir -p "$home"
cat > "$home/config.toml" <<TOML
[source.crates-io]
replace-with = "debian"

[source.debian]
directory = "/usr/share/cargo/registry"

[net]
offline = true
TOML
# Keep the toolchain's own cargo home reachable (rustup proxies and installed tools live there).
echo "$home"
