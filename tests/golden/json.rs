#[vornix::main]
async fn main() {
    println!("tab\there, \"quoted\"");
}

#[vornix::test]
fn not_async() {}
