//! A `main` that never returns: it leaves through `std::process::exit` with the code 3.

#[vornix::main(flavor = "current_thread")]
async fn main() -> ! {
    let code = std::future::ready(3).await;
    println!("leaving with {code}");
    std::process::exit(code)
}
