//! The runtime: a builder that records its settings and a `block_on` that polls one future on
//! the calling thread, parking the thread while the future is pending.
//!
//! Every flavor runs the future on the thread that calls `block_on`; the settings that only a
//! scheduler would act on (worker threads, paused time, the panic policy, the name) are kept so
//! that code running inside the runtime can read them back with [`current`].

use std::cell::RefCell;
use std::future::Future;
use std::io;
use std::pin::pin;
use std::sync::atomic::{AtomicBool, Ordering};
use std::sync::Arc;
use std::task::{Context, Poll, Wake, Waker};
use std::thread::{self, Thread};

/// The kind of runtime that a [`Builder`] makes.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Flavor {
    CurrentThread,
    MultiThread,
    Local,
}

/// What the runtime does when a task panics.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum UnhandledPanic {
    Ignore,
    ShutdownRuntime,
}

/// The settings of a runtime, exactly as its builder received them: a setting that was never
/// called for stays `None`, so a test can tell "absent" from "set to the default".
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Settings {
    pub flavor: Flavor,
    pub worker_threads: Option<usize>,
    pub start_paused: Option<bool>,
    pub unhandled_panic: Option<UnhandledPanic>,
    pub name: Option<String>,
    pub enable_all: bool,
}

impl Settings {
    /// The settings of a fresh builder of `flavor`.
    pub fn new(flavor: Flavor) -> Settings {
        Settings {
            flavor,
            worker_threads: None,
            start_paused: None,
            unhandled_panic: None,
            name: None,
            enable_all: false,
        }
    }
}

/// Options of a local runtime; none yet, but the build call takes them.
#[derive(Clone, Debug, Default)]
pub struct LocalOptions {}

#[derive(Debug)]
pub struct Builder {
    settings: Settings,
}

impl Builder {
    #[cfg(feature = "rt-multi-thread")]
    pub fn new_multi_thread() -> Builder {
        Builder {
            settings: Settings::new(Flavor::MultiThread),
        }
    }

    pub fn new_current_thread() -> Builder {
        Builder {
            settings: Settings::new(Flavor::CurrentThread),
        }
    }

    /// # Panics
    /// When `count` is 0.
    pub fn worker_threads(&mut self, count: usize) -> &mut Builder {
        assert!(count > 0, "worker_threads must be at least 1");
        self.settings.worker_threads = Some(count);
        self
    }

    pub fn start_paused(&mut self, paused: bool) -> &mut Builder {
        self.settings.start_paused = Some(paused);
        self
    }

    pub fn unhandled_panic(&mut self, behavior: UnhandledPanic) -> &mut Builder {
        self.settings.unhandled_panic = Some(behavior);
        self
    }

    pub fn name(&mut self, name: impl Into<String>) -> &mut Builder {
        self.settings.name = Some(name.into());
        self
    }

    pub fn enable_all(&mut self) -> &mut Builder {
        self.settings.enable_all = true;
        self
    }

    pub fn build(&mut self) -> io::Result<Runtime> {
        Ok(Runtime {
            settings: self.settings.clone(),
        })
    }

    /// Builds a local runtime; only a current-thread builder can.
    pub fn build_local(&mut self, _options: LocalOptions) -> io::Result<Runtime> {
        if self.settings.flavor != Flavor::CurrentThread {
            return Err(io::Error::other(
                "a local runtime needs a current-thread builder",
            ));
        }
        let settings = Settings {
            flavor: Flavor::Local,
            ..self.settings.clone()
        };
        Ok(Runtime { settings })
    }
}

#[derive(Debug)]
pub struct Runtime {
    settings: Settings,
}

thread_local! {
    // The settings of the runtime whose `block_on` is running on this thread.
    static CURRENT: RefCell<Option<Settings>> = const { RefCell::new(None) };
}

/// The settings of the runtime that is running the caller, or `None` outside any `block_on`.
pub fn current() -> Option<Settings> {
    CURRENT.with(|current| current.borrow().clone())
}

// Puts back the settings of an enclosing `block_on` when the inner one ends, even by panic.
struct CurrentGuard {
    previous: Option<Settings>,
}

impl Drop for CurrentGuard {
    fn drop(&mut self) {
        CURRENT.with(|current| *current.borrow_mut() = self.previous.take());
    }
}

struct ThreadWaker {
    thread: Thread,
    woken: AtomicBool,
}

impl Wake for ThreadWaker {
    fn wake(self: Arc<Self>) {
        self.wake_by_ref();
    }

    fn wake_by_ref(self: &Arc<Self>) {
        self.woken.store(true, Ordering::Release);
        self.thread.unpark();
    }
}

impl Runtime {
    pub fn settings(&self) -> &Settings {
        &self.settings
    }

    /// Runs `future` to completion on this thread and returns its output.
    pub fn block_on<F: Future>(&self, future: F) -> F::Output {
        let previous = CURRENT.with(|current| current.replace(Some(self.settings.clone())));
        let _guard = CurrentGuard { previous };

        let thread_waker = Arc::new(ThreadWaker {
            thread: thread::current(),
            woken: AtomicBool::new(false),
        });
        let waker = Waker::from(thread_waker.clone());
        let mut context = Context::from_waker(&waker);
        let mut future = pin!(future);
        loop {
            if let Poll::Ready(output) = future.as_mut().poll(&mut context) {
                return output;
            }
            // `park` may return without a wake; only a wake makes another poll worth it.
            while !thread_waker.woken.swap(false, Ordering::Acquire) {
                thread::park();
            }
        }
    }
}

#[cfg(test)]
mod tests {
    use super::*;
    use std::sync::mpsc;
    use std::sync::Mutex;

    // A one-shot value filled in by another thread. The first poll sends the waker to the
    // filling thread, so the value always arrives while `block_on` is parked.
    struct Handoff {
        value: Arc<Mutex<Option<u32>>>,
        wakers: mpsc::Sender<Waker>,
    }

    impl Future for Handoff {
        type Output = u32;
        fn poll(self: std::pin::Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<u32> {
            match self.value.lock().unwrap().take() {
                Some(v) => Poll::Ready(v),
                None => {
                    self.wakers.send(cx.waker().clone()).unwrap();
                    Poll::Pending
                }
            }
        }
    }

    #[test]
    fn block_on_returns_a_value_woken_from_another_thread() {
        let value = Arc::new(Mutex::new(None));
        let (wakers, received) = mpsc::channel::<Waker>();
        let filler = {
            let value = value.clone();
            thread::spawn(move || {
                let waker = received.recv().unwrap();
                *value.lock().unwrap() = Some(7);
                waker.wake();
            })
        };
        let rt = Builder::new_current_thread().build().unwrap();
        assert_eq!(rt.block_on(Handoff { value, wakers }), 7);
        filler.join().unwrap();
    }

    // Pending `n` times, waking itself each time before returning.
    struct YieldTimes(u32);

    impl Future for YieldTimes {
        type Output = &'static str;
        fn poll(mut self: std::pin::Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<&'static str> {
            if self.0 == 0 {
                return Poll::Ready("done");
            }
            self.0 -= 1;
            cx.waker().wake_by_ref();
            Poll::Pending
        }
    }

    #[test]
    fn block_on_repolls_a_future_that_wakes_itself() {
        let rt = Builder::new_current_thread().build().unwrap();
        assert_eq!(rt.block_on(YieldTimes(100)), "done");
        assert_eq!(rt.block_on(async { YieldTimes(3).await.len() + 1 }), 5);
    }

    #[test]
    fn current_reports_the_running_runtime_only_inside_block_on() {
        assert_eq!(current(), None);
        let rt = Builder::new_current_thread()
            .start_paused(false)
            .unhandled_panic(UnhandledPanic::ShutdownRuntime)
            .name(String::from("outer"))
            .enable_all()
            .build()
            .unwrap();
        let expected = Settings {
            flavor: Flavor::CurrentThread,
            worker_threads: None,
            start_paused: Some(false),
            unhandled_panic: Some(UnhandledPanic::ShutdownRuntime),
            name: Some("outer".into()),
            enable_all: true,
        };
        let seen = rt.block_on(async {
            let inner = Builder::new_current_thread().name("inner").build().unwrap();
            let inner_name = inner.block_on(async { current().unwrap().name });
            (inner_name, current())
        });
        assert_eq!(seen, (Some("inner".into()), Some(expected)));
        assert_eq!(current(), None);
    }

    #[test]
    fn current_is_cleared_when_the_future_panics() {
        let rt = Builder::new_current_thread().build().unwrap();
        let caught = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
            rt.block_on(async { panic!("inside") })
        }));
        assert!(caught.is_err());
        assert_eq!(current(), None);
    }

    #[test]
    fn build_local_makes_a_local_runtime_from_a_current_thread_builder_only() {
        let rt = Builder::new_current_thread()
            .build_local(Default::default())
            .unwrap();
        assert_eq!(rt.settings().flavor, Flavor::Local);
        #[cfg(feature = "rt-multi-thread")]
        assert!(Builder::new_multi_thread()
            .build_local(LocalOptions::default())
            .is_err());
    }

    #[cfg(feature = "rt-multi-thread")]
    #[test]
    fn multi_thread_builder_keeps_its_worker_count() {
        let rt = Builder::new_multi_thread()
            .worker_threads(3)
            .build()
            .unwrap();
        let settings = rt.block_on(async { current().unwrap() });
        assert_eq!(settings.flavor, Flavor::MultiThread);
        assert_eq!(settings.worker_threads, Some(3));
    }

    #[test]
    fn pin_macro_pins_locals_in_place() {
        let first = async { 1 };
        let second = YieldTimes(2);
        crate::pin!(first, second);
        let both: (std::pin::Pin<&mut dyn Future<Output = i32>>, _) = (first, second);
        let rt = Builder::new_current_thread().build().unwrap();
        assert_eq!(
            rt.block_on(async { both.0.await + both.1.await.len() as i32 }),
            5
        );
    }
}
