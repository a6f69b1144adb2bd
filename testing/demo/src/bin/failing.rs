//! A `main` returning `Err`: the standard library prints the error and exits with 1.

#[vornix::main]
async fn main() -> Result<(), String> {
    Err(format!(
        "failed in {:?}",
        vornix::runtime::current().unwrap().flavor
    ))
}
