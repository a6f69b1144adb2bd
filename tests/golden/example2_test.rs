#[vornix::test(flavor = "multi_thread", worker_threads = 2)]
async fn my_test() {
    assert!(true);
}
