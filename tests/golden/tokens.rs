#[vornix::main(flavor = "current_thread")]
async fn main() {
    x
}
