#[vornix::main]
struct S;

#[vornix::test]
#[derive(Debug)]
struct Config {
    name: String,
    retries: u32,
}
