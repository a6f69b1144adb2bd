#[vornix::main]
async fn main() {
    println!("tab	(a real one), \"quoted\", \\ and \u{e9} or é");
}

#[vornix::test]
fn not_async() {}
