// The macro names the problem; the compiler still says why such a `main` cannot be.
#[vornix::main]
async fn main(_argc: i32) {}
