// The flavor is settled before the options that depend on it are checked.
#[vornix::main(start_paused = true)]
async fn main() {}
