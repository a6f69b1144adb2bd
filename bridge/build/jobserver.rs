//! Cargo's jobserver, as a build script sees it: cargo hands every build script one job, and
//! each further compiler that runs at the same time must first take a token from the jobserver
//! (and give it back when done), so that this build shares the machine with the crates that
//! cargo compiles meanwhile. The protocol is GNU make's: one byte per token, read from a pipe
//! or a named fifo named in `CARGO_MAKEFLAGS`.
//!
//! (The `jobserver` crate, which `cc` uses for this, brings `libc` along: about a second more
//! on the critical path of a clean build, which is more than this whole module saves.)

use std::fs::File;
use std::io::{Read, Write};

/// The jobserver's token pipe, when cargo passed one that this platform can use.
pub struct Jobserver {
    read: File,
    write: File,
}

/// A token taken from the jobserver: one more compiler may run while it is held.
pub struct Token<'a> {
    server: &'a Jobserver,
    byte: u8,
}

impl Drop for Token<'_> {
    fn drop(&mut self) {
        let _ = (&self.server.write).write_all(&[self.byte]);
    }
}

/// The `--jobserver-auth=` value of make flags (the last one wins, as in make).
pub fn auth(makeflags: &str) -> Option<&str> {
    makeflags
        .split_whitespace()
        .filter_map(|word| {
            word.strip_prefix("--jobserver-auth=")
                .or_else(|| word.strip_prefix("--jobserver-fds="))
        })
        .next_back()
}

/// What an auth value names: a fifo by path, or a pipe by its two inherited descriptors.
#[derive(Debug, PartialEq, Eq)]
pub enum Auth<'a> {
    Fifo(&'a str),
    Pipe(i32, i32),
}

pub fn parse_auth(value: &str) -> Option<Auth<'_>> {
    if let Some(path) = value.strip_prefix("fifo:") {
        return Some(Auth::Fifo(path));
    }
    let (read, write) = value.split_once(',')?;
    let (read, write) = (read.parse().ok()?, write.parse().ok()?);
    (read >= 0 && write >= 0).then_some(Auth::Pipe(read, write))
}

/// What limits how many compilers run at once.
pub enum Limit {
    /// Cargo's jobserver.
    Shared(Jobserver),
    /// A jobserver that cannot be used here: one compiler at a time, on the script's own job.
    One,
    /// No jobserver (the script was not started by cargo's build): this many at most.
    Own,
}

impl Limit {
    pub fn describe(&self) -> &'static str {
        match self {
            Limit::Shared(_) => "cargo's jobserver",
            Limit::One => "a jobserver out of reach: one compiler at a time",
            Limit::Own => "no jobserver",
        }
    }

    pub fn from_env() -> Limit {
        let Ok(flags) = std::env::var("CARGO_MAKEFLAGS") else {
            return Limit::Own;
        };
        match auth(&flags).and_then(parse_auth).and_then(open) {
            Some(server) => Limit::Shared(server),
            None if auth(&flags).is_some() => Limit::One,
            None => Limit::Own,
        }
    }
}

impl Jobserver {
    /// Gives up the job that cargo granted this build script, so that the compilers can all
    /// take tokens alike; `reclaim` takes it back. Without this, the first compiler would
    /// wait for a token while the script's own job sat idle.
    pub fn lend_own_job(&self) -> bool {
        (&self.write).write_all(b"+").is_ok()
    }

    /// Blocks until a token is free. `None` if the jobserver broke.
    pub fn acquire(&self) -> Option<Token<'_>> {
        let mut byte = [0u8];
        loop {
            match (&self.read).read(&mut byte) {
                Ok(1) => {
                    return Some(Token {
                        server: self,
                        byte: byte[0],
                    })
                }
                Err(e) if e.kind() == std::io::ErrorKind::Interrupted => continue,
                _ => return None,
            }
        }
    }

    /// Takes back the job lent by `lend_own_job`: a token kept and not returned.
    pub fn reclaim(&self) {
        if let Some(token) = self.acquire() {
            std::mem::forget(token);
        }
    }
}

#[cfg(unix)]
fn open(auth: Auth<'_>) -> Option<Jobserver> {
    use std::os::unix::fs::FileTypeExt;
    use std::os::unix::io::FromRawFd;
    match auth {
        Auth::Fifo(path) => {
            let read = std::fs::OpenOptions::new()
                .read(true)
                .write(true)
                .open(path)
                .ok()?;
            let write = read.try_clone().ok()?;
            Some(Jobserver { read, write })
        }
        Auth::Pipe(read, write) => {
            // The descriptors are cargo's, inherited; check that they are still pipes (a build
            // script run by hand may have other files there) and use duplicates, so that
            // dropping ours closes nothing of theirs.
            let borrow = |fd: i32| -> Option<File> {
                let file = std::mem::ManuallyDrop::new(unsafe { File::from_raw_fd(fd) });
                let is_pipe = file.metadata().ok()?.file_type().is_fifo();
                if is_pipe {
                    file.try_clone().ok()
                } else {
                    None
                }
            };
            Some(Jobserver {
                read: borrow(read)?,
                write: borrow(write)?,
            })
        }
    }
}

/// Cargo's jobserver on Windows is a named semaphore, out of reach without system bindings:
/// the build then runs one compiler at a time, on the job that cargo granted the script.
#[cfg(not(unix))]
fn open(_: Auth<'_>) -> Option<Jobserver> {
    None
}
