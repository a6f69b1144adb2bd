// Every line of this file ends in CRLF; the lines outside the expanded items keep it.
#[vornix::main(flavor = "current_thread")]
async fn main() {
    let text = "two
lines";
    println!("{text}");
}

#[vornix::test(foo = 1)]
async fn checks() {}

fn after() {}
