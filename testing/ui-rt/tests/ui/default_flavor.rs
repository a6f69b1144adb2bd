// `main` defaults to the multi-thread flavor, which `rt` alone does not offer.
#[vornix::main]
async fn main() {}
