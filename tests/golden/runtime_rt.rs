#[vornix::main]
async fn main() {
    run().await;
}

#[vornix::test]
async fn single_threaded_by_default() {
    run().await;
}
