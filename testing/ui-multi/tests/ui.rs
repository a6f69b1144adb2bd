// Each file under tests/ui/ must fail to compile with exactly the diagnostics kept beside it in
// the .stderr file of the same name (TRYBUILD=overwrite rewrites them).

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
