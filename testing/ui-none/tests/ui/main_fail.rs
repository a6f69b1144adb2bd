// Without a runtime feature the attribute is an error of its own, and the function is gone: a
// later use of it would be a second error, so nothing here uses it.
#[vornix::main]
async fn start() {
    println!("never compiled");
}

fn main() {}
