//! Compiles the C++ core into a static library linked into the proc-macro crate.
//!
//! The sources are those of `core-sources.txt`, the list that the CMake build reads too. The
//! files are compiled on as many threads as cargo grants jobs (the compiler is the whole cost
//! of this build), and an object is reused while it is newer than its source and every header
//! that the compiler reported it to include. The objects are then archived by `cc`, which also
//! prints the link directives for the archive and the C++ standard library.

use std::env;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

const SOURCE_LIST: &str = "core-sources.txt";
const SOURCE_DIRS: [&str; 2] = ["src", "syntax"];

fn main() {
    let root =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));

    println!("cargo:rerun-if-changed={SOURCE_LIST}");
    for dir in SOURCE_DIRS {
        println!("cargo:rerun-if-changed={dir}");
    }

    let list = std::fs::read_to_string(root.join(SOURCE_LIST))
        .unwrap_or_else(|e| panic!("cannot read {SOURCE_LIST}: {e}"));
    let sources: Vec<PathBuf> = list
        .lines()
        .map(str::trim)
        .filter(|line| !line.is_empty() && !line.starts_with('#'))
        .map(|line| root.join(line))
        .collect();

    let mut build = cc::Build::new();
    build
        .cpp(true)
        .flag("-std=c++20")
        .opt_level(2)
        .include(&root)
        .warnings(false)
        .debug(false);
    let compiler = build.get_compiler();

    let obj_dir = out_dir.join("core");
    std::fs::create_dir_all(&obj_dir).expect("cannot create the object directory");
    let objects: Vec<PathBuf> = sources
        .iter()
        .enumerate()
        .map(|(n, src)| obj_dir.join(object_name(n, src)))
        .collect();

    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(usize::from))
        .unwrap_or(1)
        .clamp(1, sources.len().max(1));
    // Largest files first, so that no long compile starts last.
    let mut order: Vec<usize> = (0..sources.len()).collect();
    order
        .sort_by_key(|&n| std::cmp::Reverse(std::fs::metadata(&sources[n]).map_or(0, |m| m.len())));
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| {
                while let Some(&n) = order.get(next.fetch_add(1, Ordering::Relaxed)) {
                    if let Err(message) = compile(&compiler, &sources[n], &objects[n]) {
                        failures.lock().unwrap().push(message);
                    }
                }
            });
        }
    });
    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        for message in &failures {
            eprintln!("{message}");
        }
        panic!(
            "{} of {} C++ sources failed to compile",
            failures.len(),
            sources.len()
        );
    }

    // With objects and no sources, `cc` only archives, and emits the link lines for the archive
    // and for the C++ standard library.
    let mut archive = cc::Build::new();
    archive.cpp(true).cargo_metadata(true);
    for object in &objects {
        archive.object(object);
    }
    archive.compile("vornix_core");
}

// Unique per list position, readable in build logs.
fn object_name(n: usize, src: &Path) -> String {
    let stem = src
        .file_stem()
        .map(|s| s.to_string_lossy().into_owned())
        .unwrap_or_default();
    format!("{n:03}-{stem}.o")
}

fn compile(compiler: &cc::Tool, src: &Path, object: &Path) -> Result<(), String> {
    let depfile = object.with_extension("d");
    let mut cmd: Command = compiler.to_command();
    cmd.arg("-MMD").arg("-MF").arg(&depfile);
    cmd.arg("-c").arg(src).arg("-o").arg(object);
    // The command is part of the object's identity: a change of flags or compiler rebuilds it.
    let identity = format!("{cmd:?}");
    let stamp = object.with_extension("cmd");
    if up_to_date(object, &depfile, &stamp, &identity) {
        return Ok(());
    }
    // Written first, so that its time is that of the compiler's start: a source saved while
    // the compiler runs is newer than the stamp and gets compiled again next time.
    std::fs::write(&stamp, &identity).map_err(|e| format!("cannot write {stamp:?}: {e}"))?;
    let output = cmd
        .output()
        .map_err(|e| format!("cannot run the C++ compiler: {e}"))?;
    if output.status.success() {
        return Ok(());
    }
    let _ = std::fs::remove_file(&stamp);
    Err(format!(
        "compiling {} failed:\n{}{}",
        src.display(),
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr)
    ))
}

/// Whether `object` was built by the same command, after it started, from files (the source
/// and each header that the compiler's dependency list names) that are all older than that.
fn up_to_date(object: &Path, depfile: &Path, stamp: &Path, identity: &str) -> bool {
    let modified = |path: &Path| std::fs::metadata(path).and_then(|m| m.modified()).ok();
    let (Some(started), Some(built), Ok(deps), Ok(previous)) = (
        modified(stamp),
        modified(object),
        std::fs::read_to_string(depfile),
        std::fs::read_to_string(stamp),
    ) else {
        return false;
    };
    if previous != identity || built < started {
        return false;
    }
    // Make syntax, `object: dep dep \` over several lines; these paths have no spaces.
    let Some((_, deps)) = deps.split_once(':') else {
        return false;
    };
    deps.split_whitespace()
        .filter(|dep| *dep != "\\")
        .all(|dep| modified(Path::new(dep)).is_some_and(|m| m < started))
}
