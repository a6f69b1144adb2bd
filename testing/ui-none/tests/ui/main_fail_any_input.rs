#![allow(dead_code)]

// The arguments and the item are never read: neither draws an error of its own.
#[vornix::main(= = flavor "x" ,,)]
struct NotAFunction(u8) where;

#[vornix::main(flavor = "current_thread")]
async fn start() -> u32 {
    "not even the right type"
}

fn main() {}
