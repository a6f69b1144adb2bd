#![allow(dead_code)]

#[vornix::main(flavor = "Current_Thread")]
async fn main() {}

#[vornix::main(flavor = "single_thread")]
async fn legacy_flavor() {}

#[vornix::main(flavor = current_thread)]
async fn not_a_literal() {}

#[vornix::main(worker_threads = 0)]
async fn no_workers() {}

#[vornix::main(worker_threads = "4")]
async fn quoted_count() {}

#[vornix::main(worker_threads = 18446744073709551616)]
async fn too_many_workers() {}

#[vornix::test(start_paused = "true")]
async fn quoted_bool() {}

#[vornix::test(unhandled_panic = "abort")]
async fn unknown_panic_behavior() {}

#[vornix::test(name = b"rt")]
async fn byte_string_name() {}

#[vornix::test(crate = "a b")]
async fn crate_not_a_path() {}

// Strings that do not lex draw the argument's error alone: the compiler's own lexer would add
// errors of its own.
#[vornix::test(crate = "a)")]
async fn crate_unbalanced() {}

#[vornix::test(crate = "\"a")]
async fn crate_unterminated() {}

#[vornix::test(crate = "a\u{0}b")]
async fn crate_unknown_character() {}

#[vornix::test(crate = 5)]
async fn crate_not_a_string() {}
