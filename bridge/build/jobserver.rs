//! Cargo's jobserver, as a build script sees it: cargo counts the build script itself as one
//! running job, and each further compiler that runs at the same time must first take a token
//! from the jobserver (and give it back when done), so that this build shares the machine with
//! the crates that cargo compiles meanwhile. The protocol is GNU make's: one byte per token,
//! read from a pipe or a named FIFO that `CARGO_MAKEFLAGS` names.
//!
//! What the flags name is checked before anything is read or written: a `fifo:` path must be a
//! FIFO, inherited descriptors must be the two ends of one pipe and none of the standard
//! streams. Anything else is not used at all, and the build goes on with the job it holds.
//! (The `jobserver` crate, which `cc` uses for this, brings `libc` along; see bench/README.md.)

use std::fs::File;
use std::io::{Read, Write};

/// The `--jobserver-auth=` value of make flags (the last one wins, as in make).
pub fn auth(makeflags: &str) -> Option<&str> {
    let mut last = None;
    for word in makeflags.split_whitespace() {
        if let Some(value) = word.strip_prefix("--jobserver-auth=") {
            last = Some(value);
        } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
            last = Some(value);
        }
    }
    last
}

/// What an auth value names: a FIFO by path, or a pipe by its two inherited descriptors.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub enum Auth<'a> {
    Fifo(&'a str),
    Pipe(i32, i32),
}

pub fn parse_auth(value: &str) -> Option<Auth<'_>> {
    if let Some(path) = value.strip_prefix("fifo:") {
        return Some(Auth::Fifo(path));
    }
    let (read, write) = value.split_once(',')?;
    // Parsed unsigned: a negative descriptor is no pipe.
    let descriptor = |text: &str| i32::try_from(text.parse::<usize>().ok()?).ok();
    Some(Auth::Pipe(descriptor(read)?, descriptor(write)?))
}

/// The token pipe: both ends checked to be one pipe or FIFO.
#[cfg_attr(not(unix), allow(dead_code))]
pub struct Jobserver {
    read: File,
    write: File,
}

/// What limits how many compilers run at once.
pub enum Limit {
    /// Cargo's jobserver.
    Shared(Jobserver),
    /// A jobserver named but unusable here (not a pipe, not inherited, or on a platform
    /// without access to it): one compiler at a time, on the script's own job.
    One(String),
    /// No jobserver (the script was not started by cargo): this many compilers at most.
    Own(usize),
}

impl Limit {
    pub fn from_env() -> Limit {
        let Ok(flags) = std::env::var("CARGO_MAKEFLAGS") else {
            let jobs = match std::env::var("NUM_JOBS").map(|n| n.parse::<usize>()) {
                Ok(Ok(jobs)) => jobs,
                _ => std::thread::available_parallelism().map_or(1, usize::from),
            };
            return Limit::Own(jobs.max(1));
        };
        let Some(value) = auth(&flags) else {
            return Limit::Own(1);
        };
        let Some(auth) = parse_auth(value) else {
            return Limit::One(format!("unknown form `{value}`"));
        };
        match open(auth) {
            Ok(server) => Limit::Shared(server),
            Err(why) => Limit::One(why),
        }
    }

    pub fn describe(&self) -> String {
        match self {
            Limit::Shared(_) => "cargo's jobserver".into(),
            Limit::One(why) => format!("one compiler at a time: jobserver not used ({why})"),
            Limit::Own(jobs) => format!("no jobserver: {jobs} compilers at most"),
        }
    }
}

impl Jobserver {
    /// Blocks until a token comes; `None` if the pipe is closed or broken.
    pub fn take(&self) -> Option<u8> {
        // An interrupted read is retried; an end of the pipe is an error.
        let mut byte = [0u8];
        match (&self.read).read_exact(&mut byte) {
            Ok(()) => Some(byte[0]),
            Err(_) => None,
        }
    }

    /// Gives a token back (or adds one, to wake a reader that waits for one).
    pub fn give(&self, byte: u8) {
        let _ = (&self.write).write_all(&[byte]);
    }
}

/// Opens what `auth` names, or says why it is not a token pipe. Nothing is read from or
/// written to it before the checks pass.
#[cfg(unix)]
pub fn open(auth: Auth<'_>) -> Result<Jobserver, String> {
    match auth {
        Auth::Fifo(path) => {
            let what = format!("fifo:{path}");
            // Asked by name first, so that opening has no effect on anything else (a device,
            // say); then the opened file itself, in case the path changed in between.
            match std::fs::metadata(path) {
                Ok(named) if is_fifo(&named) => {}
                Ok(_) => return Err(format!("{what} is not a FIFO")),
                Err(e) => return Err(format!("{what}: {e}")),
            }
            let opened = std::fs::OpenOptions::new()
                .read(true)
                .write(true)
                .open(path);
            let read = opened.map_err(|e| format!("{what}: {e}"))?;
            pipe_identity(&read, &what)?;
            let write = duplicate(&read, &what)?;
            Ok(Jobserver { read, write })
        }
        Auth::Pipe(read, write) => {
            if read == write || read <= 2 || write <= 2 {
                return Err(format!(
                    "descriptors {read},{write} are not the two ends of a pipe"
                ));
            }
            let (read, read_id) = borrow(read)?;
            let (write, write_id) = borrow(write)?;
            if read_id != write_id {
                return Err("the two descriptors are different pipes".into());
            }
            Ok(Jobserver { read, write })
        }
    }
}

#[cfg(unix)]
fn is_fifo(metadata: &std::fs::Metadata) -> bool {
    use std::os::unix::fs::FileTypeExt;
    metadata.file_type().is_fifo()
}

/// The device and inode of `file`, if it is a pipe or FIFO.
#[cfg(unix)]
fn pipe_identity(file: &File, what: &str) -> Result<(u64, u64), String> {
    use std::os::unix::fs::MetadataExt;
    match file.metadata() {
        Ok(metadata) if is_fifo(&metadata) => Ok((metadata.dev(), metadata.ino())),
        Ok(_) => Err(format!("{what} is not a pipe or FIFO")),
        Err(e) => Err(format!("{what}: cannot be examined: {e}")),
    }
}

#[cfg(unix)]
fn duplicate(file: &File, what: &str) -> Result<File, String> {
    file.try_clone().map_err(|e| format!("{what}: {e}"))
}

/// A duplicate of the inherited descriptor `fd`, with the pipe it is an end of. The
/// descriptors are cargo's: they are only examined here, and used through duplicates, so that
/// dropping ours closes nothing of theirs.
#[cfg(unix)]
fn borrow(fd: i32) -> Result<(File, (u64, u64)), String> {
    use std::os::unix::io::FromRawFd;
    let what = format!("descriptor {fd}");
    let file = std::mem::ManuallyDrop::new(unsafe { File::from_raw_fd(fd) });
    let id = pipe_identity(&file, &what)?;
    Ok((duplicate(&file, &what)?, id))
}

/// Cargo's jobserver on Windows is a named semaphore, out of reach without system bindings.
#[cfg(not(unix))]
pub fn open(_: Auth<'_>) -> Result<Jobserver, String> {
    Err("a named semaphore, which this build script does not open".into())
}
