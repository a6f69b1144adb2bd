// #[vornix::test] functions run under `cargo test` as ordinary tests, each inside a runtime of
// its own built with exactly the attribute's settings.

use vornix::runtime::{current, Flavor, Settings, UnhandledPanic};

fn settings(flavor: Flavor) -> Settings {
    Settings {
        enable_all: true,
        ..Settings::new(flavor)
    }
}

#[vornix::test]
async fn default_flavor_is_current_thread() {
    assert_eq!(current(), Some(settings(Flavor::CurrentThread)));
}

#[vornix::test(flavor = "multi_thread")]
async fn multi_thread_without_a_count() {
    assert_eq!(current(), Some(settings(Flavor::MultiThread)));
}

#[vornix::test(flavor = "multi_thread", worker_threads = 2)]
async fn multi_thread_with_two_workers() {
    let expected = Settings {
        worker_threads: Some(2),
        ..settings(Flavor::MultiThread)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::test(flavor = "local")]
async fn local() {
    assert_eq!(current(), Some(settings(Flavor::Local)));
}

#[vornix::test(start_paused = true)]
async fn start_paused() {
    let expected = Settings {
        start_paused: Some(true),
        ..settings(Flavor::CurrentThread)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::test(start_paused = false)]
async fn start_paused_false_is_still_passed_on() {
    let expected = Settings {
        start_paused: Some(false),
        ..settings(Flavor::CurrentThread)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::test(unhandled_panic = "shutdown_runtime")]
async fn unhandled_panic_shutdown() {
    let expected = Settings {
        unhandled_panic: Some(UnhandledPanic::ShutdownRuntime),
        ..settings(Flavor::CurrentThread)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::test(flavor = "local", unhandled_panic = "ignore", name = "local-rt")]
async fn local_with_panic_policy_and_name() {
    let expected = Settings {
        unhandled_panic: Some(UnhandledPanic::Ignore),
        name: Some("local-rt".into()),
        ..settings(Flavor::Local)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::test(name = "with \"quotes\" and \\ backslash")]
async fn name_with_escapes() {
    let name = current().unwrap().name;
    assert_eq!(name.as_deref(), Some("with \"quotes\" and \\ backslash"));
}

#[vornix::test(flavor = "multi_thread", worker_threads = 1, name = "mt")]
async fn multi_thread_with_name() {
    let expected = Settings {
        worker_threads: Some(1),
        name: Some("mt".into()),
        ..settings(Flavor::MultiThread)
    };
    assert_eq!(current(), Some(expected));
}

#[vornix::test]
async fn returns_ok() -> Result<(), String> {
    let value: u8 = "12".parse().map_err(|e| format!("{e}"))?;
    assert_eq!(std::future::ready(value).await, 12);
    Ok(())
}

#[vornix::test]
#[should_panic(expected = "inside the runtime")]
async fn panics_propagate() {
    assert!(current().is_some());
    panic!("inside the runtime");
}

#[vornix::test]
#[ignore = "only checks that the attributes of a test function are kept"]
async fn ignored() {
    panic!("an ignored test ran");
}

#[vornix::test]
async fn empty_body() {}

#[vornix::test]
async fn tail_expression() -> Result<(), std::fmt::Error> {
    Ok(())
}

mod nested {
    // Another module: the generated code names everything by full path.
    #[vornix::test(flavor = "current_thread")]
    async fn in_a_module() {
        assert_eq!(
            vornix::runtime::current().unwrap().flavor,
            vornix::runtime::Flavor::CurrentThread
        );
    }
}
