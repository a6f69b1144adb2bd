#!/usr/bin/env bash
# Packs the crate as `cargo package` would publish it and uses the package as someone who
# downloaded it would: checks that it holds no developer-only files and that cargo packs it
# without a warning, unpacks it outside this workspace, then builds, runs, tests and documents a
# small program that depends on the unpacked copy through the stand-in runtime, and runs the
# copy's own tests, offline, in target directories of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CARGO_HOME
CARGO_HOME=$("$root/scripts/setup.sh" | tail -n 1)
# Every build below names its own target directory.
unset CARGO_TARGET_DIR

fail() {
  printf 'package-check: %s\n' "$*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornix-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The working tree is what the other steps test, committed or not.
list=$(cargo package --offline --allow-dirty --list)
developer_only='^(tests|tools|bench|fuzz|scripts|testing|\.ci|\.cargo-home|target[^/]*|build[^/]*)/'
if stray=$(grep -E "$developer_only" <<<"$list"); then
  fail "the package holds files that only developers need:"$'\n'"$stray"
fi
for needed in LICENSE README.crate.md core-sources.txt bridge/build.rs bridge/tests/wire.rs; do
  grep -qx "$needed" <<<"$list" || fail "the package lacks $needed"
done

# The user's build below compiles the unpacked copy from scratch, which is what cargo's own
# verification would do a second time. Cargo's warnings (which `--quiet` would hide) fail the
# check, but one: the crate has no public home yet, so no `repository` can be named.
packed=$(cargo package --offline --allow-dirty --no-verify --target-dir "$work/package-target" 2>&1) ||
  fail "cargo package failed:"$'\n'"$packed"
tolerated='warning: manifest has no documentation, homepage or repository'
if warnings=$(grep '^warning' <<<"$packed" | grep -vxF "$tolerated"); then
  fail "cargo package warns:"$'\n'"$warnings"
fi
crates=("$work"/package-target/package/vornix-macros-*.crate)
((${#crates[@]} == 1)) || fail "expected one .crate file, found: ${crates[*]}"
tar -xzf "${crates[0]}" -C "$work"
unpacked=$(basename "${crates[0]}" .crate)
fingerprint() { (cd "$work/$unpacked" && find . -type f -print0 | sort -z | xargs -0 cksum); }
before=$(fingerprint)

# The stand-in runtime, depending on the unpacked macros instead of this repository.
cp -R testing/vornix "$work/vornix"
sed -i "s|^vornix-macros = { path = \"../..\" }\$|vornix-macros = { path = \"../$unpacked\" }|" \
  "$work/vornix/Cargo.toml"
grep -q "path = \"../$unpacked\"" "$work/vornix/Cargo.toml" ||
  fail "testing/vornix/Cargo.toml no longer names vornix-macros as path = \"../..\""

mkdir -p "$work/user/src"
cat >"$work/user/Cargo.toml" <<'TOML'
[package]
name = "user"
version = "0.1.0"
edition = "2021"
publish = false

[dependencies]
vornix = { path = "../vornix" }

[workspace]
TOML
cat >"$work/user/src/main.rs" <<'RUST'
use vornix::runtime::current;

#[vornix::main(flavor = "current_thread", name = "user")]
async fn main() {
    let settings = current().expect("main runs inside the runtime");
    println!("{:?} {}", settings.flavor, settings.name.unwrap_or_default());
}

#[cfg(test)]
mod tests {
    use vornix::runtime::{current, Flavor};

    #[vornix::test(start_paused = true)]
    async fn runs_on_its_own_runtime() {
        let settings = current().expect("the test runs inside the runtime");
        assert_eq!(settings.flavor, Flavor::CurrentThread);
        assert_eq!(settings.start_paused, Some(true));
    }
}
RUST

manifest=(--manifest-path "$work/user/Cargo.toml" --offline --target-dir "$work/user-target")
output=$(cargo run --quiet "${manifest[@]}")
[ "$output" = "CurrentThread user" ] || fail "the program printed '$output'"
cargo test --quiet "${manifest[@]}"
cargo doc --quiet --no-deps -p vornix-macros "${manifest[@]}"
[ "$(fingerprint)" = "$before" ] || fail "building changed the unpacked package's files"

# The bridge's own tests, as shipped, from the unpacked copy (its documentation examples need the
# stand-in runtime, which is not packaged). This writes the copy's Cargo.lock, hence last.
cargo test --quiet --tests --manifest-path "$work/$unpacked/Cargo.toml" --offline \
  --target-dir "$work/package-target"

echo "package-check: $unpacked packed ($(wc -l <<<"$list") files), built, run, tested and documented; its own tests pass"
