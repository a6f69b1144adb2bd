// Without a runtime feature the attribute is an error of its own, and the function is gone.
#[vornix::main]
async fn main() {}
