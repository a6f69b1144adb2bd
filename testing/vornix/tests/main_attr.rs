// Functions rewritten by #[vornix::main] run their body inside a runtime built with exactly the
// attribute's settings. The annotated functions are not called `main`, so they can be called
// from ordinary tests and report what they saw.

use std::fmt::Debug;
use vornix::runtime::{current, Flavor, Settings, UnhandledPanic};

fn settings(flavor: Flavor) -> Settings {
    Settings {
        enable_all: true,
        ..Settings::new(flavor)
    }
}

#[vornix::main]
async fn default_flavor() -> Settings {
    current().unwrap()
}

#[vornix::main(flavor = "current_thread")]
async fn current_thread() -> Settings {
    current().unwrap()
}

#[vornix::main(flavor = "multi_thread", worker_threads = 3)]
async fn multi_thread_three_workers() -> Settings {
    current().unwrap()
}

#[vornix::main(flavor = "local")]
async fn local() -> Settings {
    current().unwrap()
}

#[vornix::main(
    name = "all-four",
    unhandled_panic = "shutdown_runtime",
    start_paused = true,
    flavor = "current_thread"
)]
async fn every_current_thread_setting() -> Settings {
    current().unwrap()
}

#[vornix::main(flavor = "local", start_paused = false, unhandled_panic = "ignore")]
async fn local_with_settings() -> Settings {
    current().unwrap()
}

#[vornix::main(worker_threads = 0x10, name = r"raw-name")]
async fn hex_workers_raw_name() -> Settings {
    current().unwrap()
}

#[vornix::main(FLAVOR = "current_thread", Name = "case")]
async fn upper_case_names_trailing_comma() -> Settings {
    current().unwrap()
}

#[vornix::main(flavor = "multi_thread", worker_threads = 4u8)]
async fn suffixed_workers() -> Settings {
    current().unwrap()
}

#[vornix::main]
async fn no_statements() {}

// (label, annotated function, what it must see)
type Case = (&'static str, fn() -> Settings, Settings);

#[test]
fn each_function_sees_exactly_its_configured_runtime() {
    let cases: Vec<Case> = vec![
        ("default", default_flavor, settings(Flavor::MultiThread)),
        (
            "current_thread",
            current_thread,
            settings(Flavor::CurrentThread),
        ),
        (
            "multi_thread",
            multi_thread_three_workers,
            Settings {
                worker_threads: Some(3),
                ..settings(Flavor::MultiThread)
            },
        ),
        ("local", local, settings(Flavor::Local)),
        (
            "all current_thread settings",
            every_current_thread_setting,
            Settings {
                start_paused: Some(true),
                unhandled_panic: Some(UnhandledPanic::ShutdownRuntime),
                name: Some("all-four".into()),
                ..settings(Flavor::CurrentThread)
            },
        ),
        (
            "local settings",
            local_with_settings,
            Settings {
                start_paused: Some(false),
                unhandled_panic: Some(UnhandledPanic::Ignore),
                ..settings(Flavor::Local)
            },
        ),
        (
            "hex count, raw name",
            hex_workers_raw_name,
            Settings {
                worker_threads: Some(16),
                name: Some("raw-name".into()),
                ..settings(Flavor::MultiThread)
            },
        ),
        (
            "upper-case names",
            upper_case_names_trailing_comma,
            Settings {
                name: Some("case".into()),
                ..settings(Flavor::CurrentThread)
            },
        ),
        (
            "suffixed count",
            suffixed_workers,
            Settings {
                worker_threads: Some(4),
                ..settings(Flavor::MultiThread)
            },
        ),
    ];
    for (label, run, expected) in cases {
        assert_eq!(run(), expected, "{label}");
        assert_eq!(current(), None, "{label}: the runtime outlived the call");
    }
    no_statements();
}

// The body really runs to completion: it awaits a value that another thread provides.
#[vornix::main(flavor = "current_thread")]
async fn waits_for_another_thread() -> u32 {
    let (sender, receiver) = std::sync::mpsc::channel();
    let waiting = Waiting {
        receiver,
        started: None,
    };
    std::thread::spawn(move || sender.send(41).unwrap());
    waiting.await + 1
}

struct Waiting {
    receiver: std::sync::mpsc::Receiver<u32>,
    started: Option<std::thread::JoinHandle<()>>,
}

impl std::future::Future for Waiting {
    type Output = u32;
    fn poll(
        mut self: std::pin::Pin<&mut Self>,
        cx: &mut std::task::Context<'_>,
    ) -> std::task::Poll<u32> {
        if let Ok(value) = self.receiver.try_recv() {
            return std::task::Poll::Ready(value);
        }
        if self.started.is_none() {
            // Wake from another thread once the value is there, as an I/O driver would.
            let waker = cx.waker().clone();
            let (sender, receiver) = std::sync::mpsc::channel();
            let receiver = std::mem::replace(&mut self.receiver, receiver);
            self.started = Some(std::thread::spawn(move || {
                let value = receiver.recv().unwrap();
                sender.send(value).unwrap();
                waker.wake();
            }));
        }
        std::task::Poll::Pending
    }
}

#[test]
fn the_body_runs_to_completion() {
    assert_eq!(waits_for_another_thread(), 42);
}

#[vornix::main(flavor = "current_thread")]
async fn fallible(fail: bool) -> Result<u8, String> {
    if fail {
        return Err("failed".to_string());
    }
    Ok(std::future::ready(5).await)
}

#[vornix::main(flavor = "current_thread")]
async fn opaque() -> impl Debug {
    (current().unwrap().flavor, "opaque")
}

#[vornix::main(flavor = "current_thread")]
async fn nested_opaque() -> Option<Box<impl Debug>> {
    Some(Box::new([1, 2]))
}

#[test]
fn return_types_pass_through() {
    assert_eq!(fallible(false), Ok(5));
    assert_eq!(fallible(true), Err("failed".to_string()));
    assert_eq!(format!("{:?}", opaque()), "(CurrentThread, \"opaque\")");
    assert_eq!(format!("{:?}", nested_opaque()), "Some([1, 2])");
}

/// Keeps its documentation, visibility, qualifiers, generics and where clause.
///
/// # Safety
/// None needed: `unsafe` is here only to show that the qualifier survives the rewriting.
#[vornix::main(flavor = "current_thread")]
pub async unsafe fn generic_unsafe<T, U: Into<T>>(first: T, second: U) -> (T, T)
where
    T: Send + Clone,
{
    let twice = async { (first.clone(), second.into()) };
    twice.await
}

#[test]
fn generic_unsafe_functions_keep_their_signature() {
    // SAFETY: the function has no safety requirement.
    let pair: (String, String) = unsafe { generic_unsafe(String::from("a"), "b") };
    assert_eq!(pair, ("a".to_string(), "b".to_string()));
    let as_fn: unsafe fn(u64, u8) -> (u64, u64) = generic_unsafe::<u64, u8>;
    // SAFETY: as above.
    assert_eq!(unsafe { as_fn(1, 2) }, (1, 2));
}

struct Counter(u32);

impl Counter {
    #[vornix::main(flavor = "current_thread")]
    async fn bump(&mut self, by: u32) -> u32 {
        self.0 += by;
        self.0
    }
}

#[test]
fn methods_can_be_annotated() {
    let mut counter = Counter(1);
    assert_eq!(counter.bump(2), 3);
    assert_eq!(counter.bump(4), 7);
}

#[vornix::main(flavor = "current_thread")]
async fn with_inner_attribute() -> u32 {
    #![allow(unused_variables)]
    let unused = 1;
    7
}

#[test]
fn inner_attributes_are_kept() {
    assert_eq!(with_inner_attribute(), 7);
}
