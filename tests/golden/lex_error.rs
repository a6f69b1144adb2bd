#[vornix::main]
async fn main() {
    let s = 'ab';
    println!("{s}");
}
