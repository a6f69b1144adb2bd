// A `crate` path that names nothing is reported at the string that gave it.
#[vornix::main(crate = "no_such_runtime")]
async fn main() {}
