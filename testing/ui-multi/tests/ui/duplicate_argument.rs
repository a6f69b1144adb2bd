#![allow(dead_code)]

// The repeated argument is reported at its own value, which is not read.
#[vornix::main(worker_threads = 2, worker_threads = 0)]
async fn main() {}

#[vornix::test(flavor = "local", flavor = "nonsense")]
async fn flavor_twice() {}

#[vornix::test(name = "a", NAME = "b")]
async fn name_twice() {}
