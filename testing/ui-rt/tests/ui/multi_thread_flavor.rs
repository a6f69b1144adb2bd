#![allow(dead_code)]

#[vornix::main(flavor = "multi_thread")]
async fn start() {}

#[vornix::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_test() {}

fn main() {}
