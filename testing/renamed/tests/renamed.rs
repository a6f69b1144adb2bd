// The `crate` argument leads every path of the generated code to the renamed dependency: the
// import, the unhandled-panic value and, for tests, the pin line.

use rt_alias::runtime::{current, Flavor, Settings, UnhandledPanic};

fn settings(flavor: Flavor) -> Settings {
    Settings {
        enable_all: true,
        ..Settings::new(flavor)
    }
}

#[test]
fn main_functions_use_the_renamed_runtime() {
    let expected = Settings {
        unhandled_panic: Some(UnhandledPanic::Ignore),
        ..settings(Flavor::CurrentThread)
    };
    assert_eq!(renamed::run_current_thread(), expected);
    assert_eq!(renamed::run_default(), settings(Flavor::MultiThread));
}

#[rt_alias::test(crate = "rt_alias")]
async fn test_with_the_renamed_runtime() {
    assert_eq!(current(), Some(settings(Flavor::CurrentThread)));
}

#[rt_alias::test(
    crate = "rt_alias",
    flavor = "local",
    start_paused = true,
    unhandled_panic = "shutdown_runtime",
    name = "alias"
)]
async fn every_setting_through_the_renamed_runtime() -> Result<(), String> {
    let expected = Settings {
        start_paused: Some(true),
        unhandled_panic: Some(UnhandledPanic::ShutdownRuntime),
        name: Some("alias".into()),
        ..settings(Flavor::Local)
    };
    assert_eq!(current(), Some(expected));
    Ok(())
}

#[rt_alias::test(crate = "::rt_alias", flavor = "multi_thread", worker_threads = 2)]
async fn absolute_crate_path() {
    let expected = Settings {
        worker_threads: Some(2),
        ..settings(Flavor::MultiThread)
    };
    assert_eq!(current(), Some(expected));
}
