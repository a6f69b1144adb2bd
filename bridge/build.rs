//! Compiles the C++ core into a static library linked into the proc-macro crate.
//!
//! The sources are those of `core-sources.txt`, the list that the CMake build reads too. They
//! are compiled a few at a time: each unit is a file in OUT_DIR that `#include`s several
//! sources, so the standard headers are parsed once per unit rather than once per source, and
//! there are about as many units as cargo grants jobs. Each unit is compiled at the level its
//! sources are worth: the code that runs for every token fully optimised, the parsers and the
//! generators as lightly as the parsers' frames allow, and the code that runs a few times per
//! macro call at the cheapest level that still optimises.
//!
//! The toolchain (compiler, flags, archiver, C++ standard library) is found as the `cc` crate
//! finds it: by `cc` itself on Windows, by `build/toolchain.rs` elsewhere, which spares a clean
//! build compiling `cc`. The compilers are started here, under cargo's jobserver, so that each
//! unit gets its own optimisation level.

#[path = "build/chunks.rs"]
mod chunks;
#[cfg_attr(not(windows), allow(dead_code))]
#[path = "build/family.rs"]
mod family;
#[path = "build/jobserver.rs"]
mod jobserver;
#[path = "build/report.rs"]
mod report;
#[path = "build/rerun.rs"]
mod rerun;
#[cfg(windows)]
#[path = "build/cc_toolchain.rs"]
mod toolchain;
#[cfg(not(windows))]
#[allow(dead_code)]
#[path = "build/toolchain.rs"]
mod toolchain;

use family::{Family, Level};
use jobserver::Limit;
use report::Failure;
use std::env;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;
use toolchain::Toolchain;

const SOURCE_LIST: &str = "core-sources.txt";
const SOURCE_DIRS: [&str; 2] = ["src", "syntax"];

/// Sources whose code runs for every token that a macro call reads or writes: the token
/// streams and their builder, the wire format between the bridge and the core, the keyword
/// check. Callgrind finds most of an expansion's instructions here, and a lighter level costs
/// it (record writers, character classes and vector growth left as calls): fully optimised.
/// (The cursor's per-token steps are inline in its header; what `syntax/cursor.cpp` holds
/// costs an expansion 0.16% more instructions at -Og, and g++ half a billion fewer.)
const PER_TOKEN: [&str; 4] = [
    "syntax/token_stream.cpp",
    "syntax/token_builder.cpp",
    "syntax/keywords.cpp",
    "src/wire.cpp",
];

/// Sources whose code runs a few times per macro call on a handful of tokens, or only on the
/// way to an error (argument parsing, the lexer behind `crate = "..."` paths, literal values,
/// string literals quoted for the compiler, lowercase names for messages, the error records,
/// the wire format's error texts):
/// the cheapest level that still optimises costs them nothing measurable.
///
/// Every other source (the parsers, the generators, the entry points) runs once per syntax
/// node or generated piece and leaves the per-token work to calls into the sources above. With
/// GCC and Clang they share -Og: as one unit they cost the compiler three quarters of the
/// instructions that the generators at -O1 and the parsers at -Og took as two, and an
/// expansion 4% more instructions (callgrind, through rustc: moves and copies of whole token
/// streams and syntax trees left as calls). The parsers' frames at that level stay far below
/// the room they keep free on the stack (the deep-input tests, with the whole core built at
/// -Og: at most 1167 bytes a level, red zone 256 KiB).
const PER_CALL: [&str; 12] = [
    "syntax/token_text.cpp",
    "syntax/lexer.cpp",
    "syntax/unicode_xid.cpp",
    "syntax/literal.cpp",
    "syntax/macro_error.cpp",
    "syntax/printer.cpp",
    "syntax/utf8.cpp",
    "syntax/deep_stack.cpp",
    "src/entry/config.cpp",
    "src/entry/lowercase.cpp",
    "src/entry/lowercase_table.cpp",
    "src/wire_errors.cpp",
];

/// What each source adds to compiling the unit of its level with g++ 12, in millions of the
/// compiler's instructions (callgrind): the unit of all the level's sources against the same
/// without that source. Statements are a poor guide here: `src/entry/front.cpp` has a tenth
/// of the statements of `syntax/expr.cpp` and costs a fifth as much, through what it
/// instantiates. Only the balance of the units depends on these figures; a source missing
/// here is estimated from its statements.
const MEASURED: [(&str, u64); 34] = [
    ("src/abi.cpp", 408),
    ("src/entry/config.cpp", 705),
    ("src/entry/error_tokens.cpp", 6),
    ("src/entry/front.cpp", 171),
    ("src/entry/generate.cpp", 209),
    ("src/entry/item_fn.cpp", 293),
    ("src/entry/lowercase.cpp", 98),
    ("src/entry/lowercase_table.cpp", 37),
    ("src/lib.cpp", 211),
    ("src/select/clean_pattern.cpp", 60),
    ("src/select/declare_output_enum.cpp", 66),
    ("src/wire.cpp", 1739),
    ("src/wire_errors.cpp", 66),
    ("syntax/attr.cpp", 131),
    ("syntax/cursor.cpp", 246),
    ("syntax/deep_stack.cpp", 68),
    ("syntax/expr.cpp", 993),
    ("syntax/generics.cpp", 170),
    ("syntax/keywords.cpp", 65),
    ("syntax/lexer.cpp", 1032),
    ("syntax/literal.cpp", 341),
    ("syntax/macro_error.cpp", 178),
    ("syntax/meta.cpp", 107),
    ("syntax/pat.cpp", 465),
    ("syntax/path.cpp", 443),
    ("syntax/printer.cpp", 21),
    ("syntax/sig.cpp", 238),
    ("syntax/token_builder.cpp", 178),
    ("syntax/token_stream.cpp", 660),
    ("syntax/token_text.cpp", 26),
    ("syntax/ty.cpp", 629),
    ("syntax/unicode_xid.cpp", 537),
    ("syntax/utf8.cpp", 40),
    ("syntax/vis.cpp", 33),
];

/// What compiling a source costs at `level`, in the unit of `MEASURED`; for a source that is
/// not measured, from its statements: about 11 million instructions each at -O2 and 4
/// million at -Og.
///
/// In a unit of only some of the -Og sources, a source costs about a seventh more than it
/// adds to the unit of all of them: the inline code of the headers that it shares with the
/// sources of other units is compiled in each of those units (g++ 12, the three units of a -j2
/// build and the -Og unit of two sources against the sum of their sources' figures).
fn cost(source: &str, level: Level, text: &str) -> u64 {
    let measured = match MEASURED.iter().find(|(name, _)| *name == source) {
        Some(&(_, cost)) => cost,
        None => match level {
            Level::Full => chunks::weight(text) * 11,
            Level::Node | Level::Light => chunks::weight(text) * 4,
        },
    };
    match level {
        Level::Full => measured,
        Level::Node | Level::Light => measured * 8 / 7,
    }
}

/// What a unit at `level` costs beyond its sources' figures (`cost`), in the same unit: the
/// standard and project headers (about 1,150 million instructions) and, at -Og, the parsers'
/// inline code (g++ 12; fitted to the units of a -j2 build).
fn opening(level: Level) -> u64 {
    match level {
        Level::Full => 1150,
        Level::Node | Level::Light => 1380,
    }
}

/// The level a source is compiled at.
fn level_of(source: &str) -> Level {
    if PER_TOKEN.contains(&source) {
        Level::Full
    } else if PER_CALL.contains(&source) {
        Level::Light
    } else {
        Level::Node
    }
}

/// One compile unit: the generated file that includes its sources, and its object.
struct Unit {
    level: Level,
    file: PathBuf,
    object: PathBuf,
    /// The files whose change makes the object stale: the unit's file, its sources and every
    /// project header they include.
    inputs: Vec<PathBuf>,
    /// What it costs to compile, in the unit of `MEASURED`, its opening included.
    cost: u64,
}

fn main() {
    let root =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let target = env::var("TARGET").expect("cargo sets TARGET");
    let host = env::var("HOST").expect("cargo sets HOST");

    println!("cargo:rerun-if-changed={SOURCE_LIST}");
    for dir in SOURCE_DIRS {
        println!("cargo:rerun-if-changed={dir}");
    }
    for name in rerun::compiler_variables(&target, &host) {
        println!("cargo:rerun-if-env-changed={name}");
    }

    let list = std::fs::read_to_string(root.join(SOURCE_LIST))
        .unwrap_or_else(|e| panic!("cannot read {SOURCE_LIST}: {e}"));
    let mut sources: Vec<&str> = Vec::new();
    for line in list.lines() {
        let line = line.trim();
        if !line.is_empty() && !line.starts_with('#') {
            sources.push(line);
        }
    }

    let toolchain = Toolchain::from_env(&target, &host, &root);
    let family = toolchain.family();

    let limit = Limit::from_env();
    let jobs = match limit {
        Limit::One => 1,
        _ => env::var("NUM_JOBS")
            .ok()
            .and_then(|n| n.parse::<usize>().ok())
            .or_else(|| thread::available_parallelism().ok().map(usize::from))
            .unwrap_or(1)
            .max(1),
    };

    // Sources whose levels are the same option for this compiler share units: a group of
    // sources, and their weights, per option.
    let mut levels: Vec<Level> = Vec::new();
    for level in Level::ALL {
        let option = family.opt_level(level);
        if !levels.iter().any(|&kept| family.opt_level(kept) == option) {
            levels.push(level);
        }
    }
    let mut groups: Vec<Vec<usize>> = vec![Vec::new(); levels.len()];
    let mut planned: Vec<chunks::Group> = Vec::new();
    for &level in &levels {
        planned.push(chunks::Group {
            opening: opening(level),
            weights: Vec::new(),
        });
    }
    for (n, &source) in sources.iter().enumerate() {
        let text = std::fs::read_to_string(root.join(source))
            .unwrap_or_else(|e| panic!("cannot read {source}: {e}"));
        let level = level_of(source);
        let option = family.opt_level(level);
        let g = levels
            .iter()
            .position(|&kept| family.opt_level(kept) == option)
            .expect("every option has a level");
        groups[g].push(n);
        planned[g].weights.push(cost(source, level, &text));
    }

    let unit_dir = out_dir.join("core");
    std::fs::create_dir_all(&unit_dir).expect("cannot create the object directory");
    let mut units = Vec::new();
    for (g, picked) in chunks::plan(jobs, &planned) {
        let (level, members) = (levels[g], &groups[g]);
        let mut names: Vec<&str> = Vec::new();
        for &k in &picked {
            names.push(sources[members[k]]);
        }
        let cost = planned[g].unit_cost(&picked);
        let stem = format!("unit-{}-O{}", units.len(), family.opt_level(level));
        let file = unit_dir.join(format!("{stem}.cpp"));
        write_if_changed(&file, &unit_text(&root, &names));
        let mut inputs = vec![file.clone()];
        inputs.extend(project_files(&root, &names));
        let object = unit_dir.join(format!("{stem}.{}", family.object_extension()));
        units.push(Unit {
            level,
            file,
            object,
            inputs,
            cost,
        });
    }

    let command_of = |u: usize| {
        let unit = &units[u];
        let mut cmd = toolchain.compiler(unit.level);
        cmd.args(family.compile_args(&path_text(&unit.file), &path_text(&unit.object)));
        cmd
    };

    let mut stale: Vec<usize> = Vec::new();
    for (u, unit) in units.iter().enumerate() {
        if !up_to_date(unit, &command_of(u)) {
            stale.push(u);
        }
    }
    // The dearest first, whatever its level: with two jobs, the -Og unit of the parsers started
    // after the -O2 one would finish seconds after the others. (The archive keeps the units'
    // own order, the per-token code first, so that its copies of inline functions are linked.)
    chunks::sort_by_key(&mut stale, |&u| std::cmp::Reverse(units[u].cost));
    // For the build log (cargo keeps a build script's output in the target directory).
    println!(
        "{} units for {jobs} jobs ({}), {} to compile",
        units.len(),
        limit.describe(),
        stale.len()
    );
    let mut failures = compile_all(&units, &command_of, &stale, limit, jobs);
    if !failures.is_empty() {
        chunks::sort_by_key(&mut failures, |(u, _)| *u);
        let (first, failure) = &failures[0];
        let cxx20 = match failure {
            Failure::Failed { .. } => Some(accepts_cxx20(&toolchain, family, &out_dir)),
            Failure::NotStarted(_) => None,
        };
        let command = format!("{:?}", command_of(*first));
        eprintln!(
            "{}",
            report::message(&command, failure, cxx20, failures.len() - 1)
        );
        std::process::exit(1);
    }

    let mut objects: Vec<PathBuf> = Vec::new();
    for unit in units {
        objects.push(unit.object);
    }
    if let Err(e) = toolchain.archive(&objects, &out_dir, "vornix_core") {
        eprintln!("error: the C++ core of vornix-macros could not be archived: {e}");
        std::process::exit(1);
    }
}

fn path_text(path: &Path) -> String {
    path.to_string_lossy().into_owned()
}

/// The text of a unit that compiles `names` (relative to `root`). Forward slashes keep the
/// paths valid in `#include` on every host.
fn unit_text(root: &Path, names: &[&str]) -> String {
    let root = path_text(root).replace('\\', "/");
    let mut text = String::from("// Generated by the vornix-macros build script.\n");
    for name in names {
        text += &format!("#include \"{root}/{name}\"\n");
    }
    text
}

/// Leaves an unchanged file alone, so that its time still says when its content was made.
fn write_if_changed(path: &Path, text: &str) {
    if std::fs::read_to_string(path).map_or(true, |old| old != text) {
        std::fs::write(path, text).unwrap_or_else(|e| panic!("cannot write {path:?}: {e}"));
    }
}

/// The sources `names` and every project header they include, directly or not. The project's
/// includes are written from the root (`#include "syntax/cursor.h"`); standard headers change
/// only with the compiler, and a change of compiler reruns the whole build.
fn project_files(root: &Path, names: &[&str]) -> Vec<PathBuf> {
    let mut seen: Vec<PathBuf> = Vec::new();
    for name in names {
        seen.push(root.join(name));
    }
    let mut pending = seen.clone();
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
    seen
}

/// The stamp beside an object: the command that made it, written when that compile started.
fn stamp_of(unit: &Unit) -> PathBuf {
    unit.object.with_extension("cmd")
}

/// Whether the unit's object was built by the same command, after it started, from inputs
/// that are all older than that start. When the build script reruns because one source
/// changed, only the units that include it are compiled again.
fn up_to_date(unit: &Unit, command: &Command) -> bool {
    let modified = |path: &Path| std::fs::metadata(path).and_then(|m| m.modified()).ok();
    let stamp = stamp_of(unit);
    let (Some(started), Some(built), Ok(previous)) = (
        modified(&stamp),
        modified(&unit.object),
        std::fs::read_to_string(&stamp),
    ) else {
        return false;
    };
    previous == format!("{command:?}")
        && built >= started
        && unit
            .inputs
            .iter()
            .all(|input| modified(input).is_some_and(|m| m < started))
}

/// Compiles the units `stale`, as many at a time as `limit` allows; the failures by unit.
fn compile_all(
    units: &[Unit],
    command_of: &(dyn Fn(usize) -> Command + Sync),
    stale: &[usize],
    limit: Limit,
    jobs: usize,
) -> Vec<(usize, Failure)> {
    let failures = Mutex::new(Vec::new());
    let run = |u: usize| {
        if let Err(failure) = compile(&units[u], command_of(u)) {
            failures
                .lock()
                .unwrap_or_else(|e| e.into_inner())
                .push((u, failure));
        }
    };
    match limit {
        Limit::Shared(server) if server.lend_own_job() => {
            // Every compiler, the first one too, runs on a token; the script's own job is
            // taken back at the end.
            thread::scope(|scope| {
                for &u in stale {
                    match server.acquire() {
                        Some(token) => {
                            let run = &run;
                            scope.spawn(move || {
                                run(u);
                                drop(token);
                            });
                        }
                        None => run(u),
                    }
                }
            });
            server.reclaim();
        }
        Limit::Shared(_) | Limit::One => {
            for &u in stale {
                run(u);
            }
        }
        Limit::Own => {
            let next = AtomicUsize::new(0);
            thread::scope(|scope| {
                for _ in 0..jobs.min(stale.len()) {
                    scope.spawn(|| {
                        while let Some(&u) = stale.get(next.fetch_add(1, Ordering::Relaxed)) {
                            run(u);
                        }
                    });
                }
            });
        }
    }
    failures.into_inner().unwrap_or_else(|e| e.into_inner())
}

fn compile(unit: &Unit, mut command: Command) -> Result<(), Failure> {
    let stamp = stamp_of(unit);
    // Written first, so that its time is that of the compiler's start: a source saved while
    // the compiler runs is newer than the stamp and gets compiled again next time.
    std::fs::write(&stamp, format!("{command:?}"))
        .map_err(|e| Failure::NotStarted(format!("cannot write {stamp:?}: {e}")))?;
    let output = command.output();
    let result = match output {
        Err(e) => Err(Failure::NotStarted(e.to_string())),
        Ok(output) if output.status.success() => Ok(()),
        Ok(output) => Err(Failure::Failed {
            status: output.status.to_string(),
            output: format!(
                "{}{}",
                String::from_utf8_lossy(&output.stderr),
                String::from_utf8_lossy(&output.stdout)
            ),
        }),
    };
    if result.is_err() {
        let _ = std::fs::remove_file(&stamp);
    }
    result
}

/// Whether the compiler builds a small C++20 program: tells a compiler too old for this crate
/// from an error in the crate's own code. Run only after a failure.
fn accepts_cxx20(toolchain: &Toolchain, family: Family, out_dir: &Path) -> bool {
    let source = out_dir.join("cxx20-probe.cpp");
    let object = out_dir.join(format!("cxx20-probe.{}", family.object_extension()));
    let probe = "#include <span>\n#include <string_view>\n\
                 template <class T> concept Small = sizeof(T) <= 8;\n\
                 consteval int answer() { return 42; }\n\
                 static_assert(Small<int> && answer() == 42);\n\
                 bool starts(std::string_view s) { return s.starts_with('a'); }\n\
                 int first(std::span<const int> s) { return s.empty() ? 0 : s[0]; }\n";
    if std::fs::write(&source, probe).is_err() {
        return true;
    }
    let mut cmd = toolchain.compiler(Level::Full);
    cmd.args(family.compile_args(&path_text(&source), &path_text(&object)));
    cmd.output().is_ok_and(|output| output.status.success())
}
