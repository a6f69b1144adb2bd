#![allow(dead_code)]

#[vornix::main]
fn main() {}

#[vornix::test(flavor = "current_thread")]
pub fn a_test() {}
