mod app {
    #[vornix::main(
        flavor(
            "current_thread"
        ),
    )]
    pub async fn main() {}

    #[vornix::main(worker_threads = 2, flavor = "current_thread")]
    pub async fn start() {}
}
