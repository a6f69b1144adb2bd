#![allow(dead_code)]

#[vornix::main(flavor = "current_thread", worker_threads = 2)]
async fn main() {}

// The default flavor of `test` is current_thread.
#[vornix::test(worker_threads = 2)]
async fn test_default_flavor() {}

#[vornix::main(flavor = "local", worker_threads = 2)]
async fn local() {}

// The default flavor of `main` is multi_thread.
#[vornix::main(start_paused = true)]
async fn paused_multi_thread() {}

#[vornix::test(flavor = "multi_thread", unhandled_panic = "ignore")]
async fn panic_policy_multi_thread() {}
