// One error of the expansion counts; the user's `compile_error!` does not.
#[vornix::main(flavor = "current_thread", foo = 1)]
async fn main() {
    #[cfg(any())]
    compile_error!("removed");
    #[vornix::test]
    async fn inner() {}
}
