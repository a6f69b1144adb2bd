#[vornix::main]
async fn main() {
    println!("no runtime");
}
