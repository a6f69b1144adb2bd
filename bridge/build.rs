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

/// Sources that run once per macro call on a handful of tokens (the macro's arguments, the
/// lexer behind `crate = "..."` paths, literal values, lowercase names for messages): compiled
/// with `-Og`, which keeps their code optimised at a fraction of the compile time of `-O2`. The
/// parser, the generators and the token and wire code stay at `-O2`: they touch every token,
/// and the parser's recursion needs its lean frames.
const LIGHTLY_OPTIMISED: [&str; 6] = [
    "syntax/lexer.cpp",
    "syntax/unicode_xid.cpp",
    "syntax/literal.cpp",
    "src/entry/config.cpp",
    "src/entry/lowercase.cpp",
    "src/entry/lowercase_table.cpp",
];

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
    // GCC and Clang take `-Og`, and `-pipe` to hand the assembly to the assembler through a
    // pipe rather than a temporary file.
    let gnu_like = !compiler.is_like_msvc();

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
    // Costliest first, so that no long compile starts last.
    let weights: Vec<u64> = sources.iter().map(|src| weight(&root, src)).collect();
    let mut order: Vec<usize> = (0..sources.len()).collect();
    order.sort_by_key(|&n| std::cmp::Reverse(weights[n]));
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| {
                while let Some(&n) = order.get(next.fetch_add(1, Ordering::Relaxed)) {
                    let light = LIGHTLY_OPTIMISED
                        .iter()
                        .any(|name| sources[n] == root.join(name));
                    let options = Options { light, gnu_like };
                    if let Err(message) = compile(&compiler, &sources[n], &objects[n], options) {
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

/// An estimate of what compiling `src` costs: its own bytes three times (its code is compiled)
/// and once the bytes of each project header that it includes, directly or not (they are
/// mostly only parsed). The standard headers cost every source about the same.
fn weight(root: &Path, src: &Path) -> u64 {
    let size = |path: &Path| std::fs::metadata(path).map_or(0, |m| m.len());
    let mut seen: Vec<PathBuf> = Vec::new();
    let mut pending = vec![src.to_path_buf()];
    while let Some(file) = pending.pop() {
        let text = std::fs::read_to_string(&file).unwrap_or_default();
        for line in text.lines() {
            let Some(rest) = line.trim_start().strip_prefix("#include \"") else {
                continue;
            };
            let Some((name, _)) = rest.split_once('"') else {
                continue;
            };
            let header = root.join(name);
            if header.is_file() && !seen.contains(&header) {
                seen.push(header.clone());
                pending.push(header);
            }
        }
    }
    3 * size(src) + seen.iter().map(|h| size(h)).sum::<u64>()
}

#[derive(Clone, Copy)]
struct Options {
    /// `-Og` in place of the build's `-O2`.
    light: bool,
    gnu_like: bool,
}

fn compile(compiler: &cc::Tool, src: &Path, object: &Path, options: Options) -> Result<(), String> {
    let depfile = object.with_extension("d");
    let mut cmd: Command = compiler.to_command();
    if options.gnu_like {
        // Later options win: this overrides the `-O2` among the tool's arguments.
        if options.light {
            cmd.arg("-Og");
        }
        cmd.arg("-pipe");
    }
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
