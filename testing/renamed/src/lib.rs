//! Functions annotated through the renamed runtime; `tests/` runs them.

use rt_alias::runtime::{current, Settings};

/// A program entry written against the renamed runtime.
#[rt_alias::main(
    crate = "rt_alias",
    flavor = "current_thread",
    unhandled_panic = "ignore"
)]
pub async fn run_current_thread() -> Settings {
    current().unwrap()
}

#[rt_alias::main(crate = "::rt_alias")]
pub async fn run_default() -> Settings {
    current().unwrap()
}
