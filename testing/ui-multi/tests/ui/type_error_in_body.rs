#![allow(dead_code)]

// A mistake in the body is the compiler's to report, at the user's own tokens.
#[vornix::main]
async fn main() {
    let count: u32 = "three";
    println!("{count}");
}

#[vornix::main(flavor = "current_thread")]
async fn wrong_tail() -> u32 {
    "not a number"
}

#[vornix::test]
async fn a_test() {
    let () = 5u8;
}
