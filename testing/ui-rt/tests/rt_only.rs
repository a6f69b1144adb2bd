// With `rt` alone the attributes work for the single-thread flavors; `test` needs no argument,
// since its default flavor is current_thread.

use vornix::runtime::{current, Flavor, Settings};

#[vornix::test]
async fn test_without_arguments() {
    assert_eq!(
        current(),
        Some(Settings {
            enable_all: true,
            ..Settings::new(Flavor::CurrentThread)
        })
    );
}

#[vornix::test(flavor = "local", start_paused = true)]
async fn local_test() {
    let expected = Settings {
        start_paused: Some(true),
        enable_all: true,
        ..Settings::new(Flavor::Local)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::main(flavor = "current_thread", name = "rt-only")]
async fn current_thread_main() -> Option<Settings> {
    current()
}

#[test]
fn main_with_current_thread() {
    let expected = Settings {
        name: Some("rt-only".into()),
        enable_all: true,
        ..Settings::new(Flavor::CurrentThread)
    };
    assert_eq!(current_thread_main(), Some(expected));
}
