// A function followed by stray tokens: returned as written, then the error on a line of its own.
async fn main() {}
extra
