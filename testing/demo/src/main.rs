//! `cargo run -p demo`: a program whose `main` is an `async fn`.

use vornix::runtime::current;

async fn greeting(name: &str) -> String {
    format!("Hello, {name}!")
}

#[vornix::main(flavor = "multi_thread", worker_threads = 2, name = "demo")]
async fn main() {
    println!("{}", greeting("vornix").await);
    let settings = current().expect("main runs inside the runtime");
    println!(
        "runtime {:?}: flavor {:?}, {} worker threads",
        settings.name.unwrap_or_default(),
        settings.flavor,
        settings.worker_threads.unwrap_or(1)
    );
}
