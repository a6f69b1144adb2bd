#[vornix::main(flavor = "local", start_paused = true, unhandled_panic = "shutdown_runtime", name = "rt", crate = "rt2")]
async fn main() {
    work().await
}
