//! Runs the compiles of the units, as many at a time as the jobserver grants, and checks that
//! each one really wrote its object.
//!
//! The build script always holds one job of its own (cargo counts it as running), so one
//! compiler runs without a token and the build goes on even when no token ever comes; every
//! further compiler runs on a token taken from the jobserver and given back when it ends.
//! Tokens are read by one thread, one request at a time, so that the script holds no token
//! that no compiler uses. The threads meet at one mailbox (a mutex and a condition variable).
//!
//! Each compiler writes a file of a name of its own (the script's process id in it) that is
//! renamed to the object only once the compiler has ended well and the file is not empty: an
//! interrupted build, a compiler left running by one, or a wrapper that ends well without
//! compiling never leaves an object behind that a later build would take for a good one.

use crate::family::Family;
use crate::jobserver::{Jobserver, Limit};
use std::path::PathBuf;
use std::process::{Command, Output};
use std::sync::{Arc, Condvar, Mutex, MutexGuard};
use std::time::{Duration, Instant};

/// How long the build waits for a token before it says so (it goes on compiling meanwhile).
const PATIENCE: Duration = Duration::from_secs(10);

/// One compile: the command (without its output file) and where its object goes.
pub struct Job {
    pub command: Command,
    pub object: PathBuf,
    /// Spells the output file's option.
    pub family: Family,
}

/// How a compile ended, when it did not succeed.
#[cfg_attr(test, derive(Debug))]
pub enum Failure {
    /// The command could not be started (usually: no such compiler installed).
    NotStarted(String),
    /// The compiler ran and failed.
    Failed { status: String, output: String },
    /// The compiler ended well but wrote nothing where it was told to.
    NoObject { file: String, output: String },
}

/// What runs a compiler: the build script's own job, one of the jobs the script may start
/// without a jobserver, or a token.
enum Slot {
    Implicit,
    Own,
    Token(u8),
}

enum Event {
    Done(usize, Slot, Result<(), Failure>),
    /// A token read from the jobserver, or `None` when it broke.
    Token(Option<u8>),
}

/// What the threads tell each other.
#[derive(Default)]
struct Mail {
    /// For the thread that runs the build: ends of compiles, tokens, in no particular order.
    events: Vec<Event>,
    /// For the token reader: a token is wanted.
    wanted: bool,
    /// The build is over: the reader gives back what it reads and stops.
    closed: bool,
}

/// What the threads share: the mail, and the jobserver when there is one.
struct Mailbox {
    mail: Mutex<Mail>,
    changed: Condvar,
    server: Option<Jobserver>,
}

impl Mailbox {
    fn lock(&self) -> MutexGuard<'_, Mail> {
        self.mail.lock().unwrap_or_else(|e| e.into_inner())
    }

    /// Hands `event` to the build; false when the build is over.
    fn post(&self, event: Event) -> bool {
        let mut mail = self.lock();
        if mail.closed {
            return false;
        }
        mail.events.push(event);
        self.changed.notify_all();
        true
    }

    /// The next event, waiting until `deadline` at most.
    fn next(&self, deadline: Instant) -> Option<Event> {
        let mut mail = self.lock();
        loop {
            if let Some(event) = mail.events.pop() {
                return Some(event);
            }
            let left = deadline.checked_duration_since(Instant::now())?;
            let waited = self.changed.wait_timeout(mail, left);
            mail = waited.unwrap_or_else(|e| e.into_inner()).0;
        }
    }

    fn want(&self) {
        self.lock().wanted = true;
        self.changed.notify_all();
    }

    /// Waits until a token is wanted; false when the build is over.
    fn wait_for_want(&self) -> bool {
        let mut mail = self.lock();
        while !mail.wanted && !mail.closed {
            mail = self.changed.wait(mail).unwrap_or_else(|e| e.into_inner());
        }
        mail.wanted = false;
        !mail.closed
    }

    fn close(&self) {
        self.lock().closed = true;
        self.changed.notify_all();
    }

    fn give(&self, byte: u8) {
        if let Some(server) = &self.server {
            server.give(byte);
        }
    }
}

/// Runs `jobs`; the failures, by the job's index.
pub fn run_all(jobs: Vec<Job>, limit: Limit) -> Vec<(usize, Failure)> {
    let (server, mut own_free) = match limit {
        Limit::Shared(server) => (Some(server), 0),
        Limit::One(_) => (None, 0),
        Limit::Own(jobs) => (None, jobs - 1),
    };
    let shared = server.is_some();
    let mailbox = Arc::new(Mailbox {
        mail: Mutex::default(),
        changed: Condvar::new(),
        server,
    });
    if shared {
        let mailbox = mailbox.clone();
        spawn(Box::new(move || read_tokens(&mailbox)));
    }
    let mut pending = jobs.into_iter().enumerate();
    let mut implicit_free = true;
    let mut tokens: Vec<u8> = Vec::new();
    let mut running = 0;
    // When the token asked for was asked for; whether the jobserver broke.
    let mut asked: Option<Instant> = None;
    let mut broken = false;
    let mut warned = false;
    let mut failures: Vec<(usize, Failure)> = Vec::new();
    loop {
        while pending.len() > 0 {
            let slot = if implicit_free {
                implicit_free = false;
                Slot::Implicit
            } else if let Some(byte) = tokens.pop() {
                Slot::Token(byte)
            } else if own_free > 0 {
                own_free -= 1;
                Slot::Own
            } else {
                break;
            };
            let (index, job) = pending.next().expect("a job is pending");
            let mailbox = mailbox.clone();
            running += 1;
            spawn(Box::new(move || {
                let result = compile(job);
                mailbox.post(Event::Done(index, slot, result));
            }));
        }
        if pending.len() == 0 && running == 0 {
            break;
        }
        if shared && pending.len() > 0 && asked.is_none() && !broken {
            mailbox.want();
            asked = Some(Instant::now());
        }
        let now = Instant::now();
        let deadline = match asked {
            Some(since) => (since + PATIENCE).max(now + PATIENCE / 10),
            None => now + PATIENCE / 10,
        };
        let Some(event) = mailbox.next(deadline) else {
            let waited = asked.map_or(Duration::ZERO, |since| since.elapsed());
            if waited >= PATIENCE && !warned {
                warned = true;
                eprintln!(
                    "vornix-macros: no token from the jobserver in {} s; compiling one unit \
                     at a time on the build script's own job until one comes",
                    PATIENCE.as_secs()
                );
            }
            continue;
        };
        match event {
            Event::Done(index, slot, result) => {
                running -= 1;
                match slot {
                    Slot::Implicit => implicit_free = true,
                    Slot::Own => own_free += 1,
                    Slot::Token(byte) => mailbox.give(byte),
                }
                if let Err(failure) = result {
                    // Kept in the jobs' order, whatever order they end in.
                    let mut at = failures.len();
                    while at > 0 && failures[at - 1].0 > index {
                        at -= 1;
                    }
                    failures.insert(at, (index, failure));
                }
            }
            Event::Token(Some(byte)) => {
                asked = None;
                tokens.push(byte);
            }
            Event::Token(None) => {
                // A broken jobserver: no more requests; what runs, runs on.
                asked = None;
                broken = true;
            }
        }
    }
    for byte in tokens {
        mailbox.give(byte);
    }
    if shared && asked.is_some() {
        // The reader waits for a token that no compile needs any more: one byte more wakes it,
        // and the token it then takes is kept, so that the pipe holds as many as before.
        mailbox.give(b'+');
        let _ = mailbox.next(Instant::now() + PATIENCE);
    }
    mailbox.close();
    failures
}

/// Every thread of the build runs through here, so that the thread machinery is built once.
fn spawn(task: Box<dyn FnOnce() + Send>) {
    std::thread::spawn(task);
}

/// The token reader: one token per request. It is never joined: when the build is done it may
/// still wait for a token, and the process ends under it.
fn read_tokens(mailbox: &Mailbox) {
    let Some(server) = &mailbox.server else {
        return;
    };
    while mailbox.wait_for_want() {
        let token = server.take();
        if !mailbox.post(Event::Token(token)) {
            if let Some(byte) = token {
                server.give(byte);
            }
            return;
        }
        if token.is_none() {
            return;
        }
    }
}

/// What a finished command wrote, its errors first.
pub fn printed(output: &Output) -> String {
    let mut text = String::from_utf8_lossy(&output.stderr).into_owned();
    text += &String::from_utf8_lossy(&output.stdout);
    text
}

/// Compiles one job into a file of this process's own and renames it to the object once it is
/// known to be complete.
fn compile(mut job: Job) -> Result<(), Failure> {
    let partial = job
        .object
        .with_extension(format!("{}.partial", std::process::id()));
    let partial_text = partial.to_string_lossy().into_owned();
    let _ = std::fs::remove_file(&job.object);
    let _ = std::fs::remove_file(&partial);
    let output = job
        .command
        .args(job.family.output_args(&partial_text))
        .output();
    let output = output.map_err(|e| Failure::NotStarted(e.to_string()))?;
    let text = printed(&output);
    if !output.status.success() {
        let _ = std::fs::remove_file(&partial);
        return Err(Failure::Failed {
            status: output.status.to_string(),
            output: text,
        });
    }
    let written = std::fs::metadata(&partial).is_ok_and(|m| m.is_file() && m.len() > 0);
    if !written {
        let _ = std::fs::remove_file(&partial);
        return Err(Failure::NoObject {
            file: partial_text,
            output: text,
        });
    }
    std::fs::rename(&partial, &job.object).map_err(|e| Failure::NoObject {
        file: job.object.to_string_lossy().into_owned(),
        output: format!("cannot rename {partial:?}: {e}"),
    })
}
