#[vornix::main]
async fn outer() {
    #[vornix::main]
    async fn inner() {}
}
