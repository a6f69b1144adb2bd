#![allow(dead_code)]

#[vornix::main(flavor = )]
async fn main() {}

#[vornix::test(flavor = "local" start_paused = true)]
async fn missing_comma() {}
