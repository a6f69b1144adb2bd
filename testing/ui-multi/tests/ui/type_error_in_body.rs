#![allow(dead_code)]

// A mistake in the body is the compiler's to report, at the user's own tokens.
#[vornix::main]
async fn main() {
    let count: u32 = "three";
    println!("{count}");
}

// The mismatch of the whole body against the declared type is also reported at the attribute.
#[vornix::main(flavor = "current_thread")]
async fn wrong_tail() -> u32 {
    "not a number"
}

#[vornix::main(flavor = "local")]
async fn unknown_method() {
    let workers = 2u8;
    workers.spawn_all().await;
}
