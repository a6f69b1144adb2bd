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
    makeflags
        .split_whitespace()
        .filter_map(|word| {
            word.strip_prefix("--jobserver-auth=")
                .or_else(|| word.strip_prefix("--jobserver-fds="))
        })
        .next_back()
}

/// What an auth value names: a FIFO by path, or a pipe by its two inherited descriptors.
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
            let jobs = std::env::var("NUM_JOBS")
                .ok()
                .and_then(|n| n.parse::<usize>().ok())
                .or_else(|| std::thread::available_parallelism().ok().map(usize::from));
            return Limit::Own(jobs.unwrap_or(1).max(1));
        };
        let Some(value) = auth(&flags) else {
            return Limit::Own(1);
        };
        match parse_auth(value).ok_or_else(|| format!("unknown form `{value}`")) {
            Ok(auth) => match open(auth) {
                Ok(server) => Limit::Shared(server),
                Err(why) => Limit::One(why),
            },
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
        let mut byte = [0u8];
        loop {
            match (&self.read).read(&mut byte) {
                Ok(1) => return Some(byte[0]),
                Err(e) if e.kind() == std::io::ErrorKind::Interrupted => continue,
                _ => return None,
            }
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
    use std::os::unix::fs::{FileTypeExt, MetadataExt};
    use std::os::unix::io::FromRawFd;
    let identity = |file: &File, what: &str| -> Result<(u64, u64), String> {
        let metadata = file
            .metadata()
            .map_err(|e| format!("{what}: cannot be examined: {e}"))?;
        if !metadata.file_type().is_fifo() {
            return Err(format!("{what} is not a pipe or FIFO"));
        }
        Ok((metadata.dev(), metadata.ino()))
    };
    match auth {
        Auth::Fifo(path) => {
            // Asked by name first, so that opening has no effect on anything else (a device,
            // say); then the opened file itself, in case the path changed in between.
            let named = std::fs::metadata(path).map_err(|e| format!("fifo:{path}: {e}"))?;
            if !named.file_type().is_fifo() {
                return Err(format!("fifo:{path} is not a FIFO"));
            }
            let read = std::fs::OpenOptions::new()
                .read(true)
                .write(true)
                .open(path)
                .map_err(|e| format!("fifo:{path}: {e}"))?;
            identity(&read, &format!("fifo:{path}"))?;
            let write = read.try_clone().map_err(|e| format!("fifo:{path}: {e}"))?;
            Ok(Jobserver { read, write })
        }
        Auth::Pipe(read, write) => {
            if read == write || read <= 2 || write <= 2 {
                return Err(format!(
                    "descriptors {read},{write} are not the two ends of a pipe"
                ));
            }
            // The descriptors are cargo's, inherited; they are only examined here, and used
            // through duplicates, so that dropping ours closes nothing of theirs.
            let borrow = |fd: i32| -> Result<(File, (u64, u64)), String> {
                let file = std::mem::ManuallyDrop::new(unsafe { File::from_raw_fd(fd) });
                let id = identity(&file, &format!("descriptor {fd}"))?;
                let copy = file
                    .try_clone()
                    .map_err(|e| format!("descriptor {fd}: {e}"))?;
                Ok((copy, id))
            };
            let (read, read_id) = borrow(read)?;
            let (write, write_id) = borrow(write)?;
            if read_id != write_id {
                return Err("the two descriptors are different pipes".into());
            }
            Ok(Jobserver { read, write })
        }
    }
}

/// Cargo's jobserver on Windows is a named semaphore, out of reach without system bindings.
#[cfg(not(unix))]
pub fn open(_: Auth<'_>) -> Result<Jobserver, String> {
    Err("a named semaphore, which this build script does not open".into())
}
