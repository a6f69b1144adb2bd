#![allow(dead_code)]

#[vornix::test]
async fn a_test() {
    assert!(true);
}

#[vornix::test(flavor = "multi_thread", worker_threads = 0)]
fn not_async(x: i32) {}

fn main() {}
