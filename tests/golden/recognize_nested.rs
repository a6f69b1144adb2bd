// rustc expands the outer attribute first, then the inner one in what the outer one wrote.
#[vornix::main]
async fn main() {
    #[vornix::test]
    fn not_async() {}
    run().await;
}

fn one_line() { #[vornix::main] async fn inner() {} inner() }
