// Each file under tests/ui/ must fail to compile with exactly the diagnostics kept beside it in
// the .stderr file of the same name (TRYBUILD=overwrite rewrites them).

#[test]
fn ui() {
    // rustc shows a type whose name is long for the diagnostic width shortened, and writes the
    // full name to a file; an async block's type names the path of its source file, which is as
    // long as the checkout's path. A wide diagnostic width keeps every report whole wherever the
    // repository lies.
    let mut flags = std::env::var("RUSTFLAGS").unwrap_or_default();
    flags.push_str(" --diagnostic-width=4096");
    std::env::set_var("RUSTFLAGS", flags.trim_start());
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
