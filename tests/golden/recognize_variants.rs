impl Service {
    #[rt::test]
    async fn aliased() {}
}

fn body() {
    #[vornix::main]
    async fn chosen_by_runtime() {}
}
