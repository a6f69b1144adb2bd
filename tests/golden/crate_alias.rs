// Only rt2:: is an alias of the runtime library here; other::main belongs to someone else.
#[rt2::main(flavor = "current_thread", crate = "rt2")]
async fn main() {
    other().await;
}

#[other::main]
async fn other() {}
