// An item that is no function comes back as written, followed by the error.
#[vornix::main]
struct Settings {
    workers: usize,
}

fn main() {
    let _ = Settings { workers: 1 };
}
