#![allow(dead_code)]

#[vornix::test]
#[test]
async fn plain() {}

#[vornix::test]
#[core::prelude::v1::test]
async fn by_path() {}

// Looked for before the `async` keyword.
#[vornix::test(flavor = "current_thread")]
#[::std::prelude::v1::test]
fn not_async() {}

fn main() {}
