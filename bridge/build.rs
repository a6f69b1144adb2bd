//! Compiles the C++ core into a static library linked into the proc-macro crate.
//!
//! The sources and how they are grouped into compile units are data: `core-sources.txt`, the
//! list that the CMake build reads too. Each unit is a file that `#include`s its sources, so
//! the standard headers are parsed once per unit, compiled at the unit's own level. The units
//! do not depend on the jobs cargo grants, and no path of the target directory reaches the
//! objects, so the library is the same for any job count and any target directory.
//!
//! Every run compiles every unit: cargo runs the script again only when a source, the list
//! or a compiler variable changed (or the last run did not finish), and no object of an
//! earlier run can then be taken for a good one. A compile counts only once its object exists
//! and is not empty. Before cargo is told to link the archive, a small program that calls the
//! core's entry points is linked against it and the C++ runtime, so that a library that would
//! not load fails here, with the compiler and the missing symbols named.
//!
//! The toolchain (compiler, flags, archiver, C++ runtime) is found as the `cc` crate finds
//! it: by `cc` itself on Windows, by `build/toolchain.rs` elsewhere (bench/README.md has the
//! measured reason). The compilers are started here, under cargo's jobserver.

#[path = "build/checks.rs"]
mod checks;
#[path = "build/compile.rs"]
mod compile;
#[path = "build/compiler.rs"]
mod compiler;
// MSVC's spellings are used on Windows only.
#[cfg_attr(not(windows), allow(dead_code))]
#[path = "build/family.rs"]
mod family;
#[path = "build/jobserver.rs"]
mod jobserver;
#[path = "build/link.rs"]
mod link;
#[path = "build/report.rs"]
mod report;
#[path = "build/rerun.rs"]
mod rerun;
#[cfg(windows)]
#[path = "build/cc_toolchain.rs"]
mod toolchain;
#[path = "build/units.rs"]
mod units;
// The archiver is asked for by the tests only.
#[cfg(not(windows))]
#[allow(dead_code)]
#[path = "build/toolchain.rs"]
mod toolchain;

use compile::{Failure, Job};
use family::Family;
use jobserver::Limit;
use std::env;
use std::path::{Path, PathBuf};
use toolchain::Toolchain;

const SOURCE_LIST: &str = "core-sources.txt";
const SOURCE_DIRS: [&str; 2] = ["src", "syntax"];
const LIBRARY: &str = "vornix_core";
/// At -O0 GCC emits `std::move` and `std::forward` as a function for every type they are
/// used with, where the optimising levels fold them into casts; GCC 12 and later fold them
/// at -O0 too when asked to, which makes the unoptimised units cheaper to compile
/// (bench/README.md). Clang 15 and later fold them by themselves; older GCC and Clang reject
/// the option.
const FOLD_MOVES: &str = "-ffold-simple-inlines";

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

    let list = match std::fs::read_to_string(root.join(SOURCE_LIST)) {
        Ok(list) => list,
        Err(e) => fail(&format!("cannot read {SOURCE_LIST}: {e}")),
    };
    let units = match units::parse(&list) {
        Ok(units) => units,
        Err(e) => fail(&format!("{SOURCE_LIST}: {e}")),
    };

    let unit_dir = out_dir.join("core");
    if let Err(e) = std::fs::create_dir_all(&unit_dir) {
        fail(&format!("cannot create {unit_dir:?}: {e}"));
    }
    let toolchain = Toolchain::from_env(&target, &host, &root, &text(&unit_dir));
    let family = toolchain.family();
    // Asked now, answered while the units compile.
    let query = compiler::Query::start(toolchain.compiler_path(), family);

    let fold_moves = family == Family::Gnu
        && units.iter().any(|unit| unit.level == "0")
        && checks::accepts(&toolchain, FOLD_MOVES, &unit_dir);
    let unoptimised_flags: &[&str] = if fold_moves { &[FOLD_MOVES] } else { &[] };

    let root_text = text(&root);
    let mut jobs = Vec::new();
    for unit in &units {
        let file = unit_dir.join(format!("unit-{}.cpp", unit.name));
        write(&file, &units::text(&root_text, &unit.sources));
        let level = family.opt_level(unit.level);
        let flags = if level == "0" { unoptimised_flags } else { &[] };
        jobs.push(job(&toolchain, level, flags, &file, &unit_dir));
    }
    // The program of the link check, compiled with the units.
    let program = unit_dir.join("link-check.cpp");
    write(&program, link::PROGRAM);
    jobs.push(job(&toolchain, "0", unoptimised_flags, &program, &unit_dir));
    let mut commands = Vec::new();
    let mut objects = Vec::new();
    for job in &jobs {
        commands.push(format!("{:?}", job.command));
        objects.push(job.object.clone());
    }

    let limit = Limit::from_env();
    // For the build log (cargo keeps a build script's output; `-vv` shows it).
    let mut log = format!("{} units ({})", units.len(), limit.describe());
    if fold_moves {
        log += ", -O0 with -ffold-simple-inlines";
    }
    println!("{log}");
    let failures = compile::run_all(jobs, limit);
    let compiler = query.answer();
    println!("{}", compiler.line());
    if let Some((first, failure)) = failures.first() {
        // A compiler that ran and failed may be too old, or broken by the user's flags; one
        // that did not start or wrote nothing says nothing about either.
        let standard = match failure {
            Failure::Failed { .. } => Some(checks::standard(&toolchain, &unit_dir)),
            Failure::NotStarted(_) | Failure::NoObject { .. } => None,
        };
        let message = report::compile_failed(
            &compiler,
            &commands[*first],
            failure,
            standard.as_ref(),
            failures.len() - 1,
        );
        fail(&message);
    }

    // The link check's object is the last; the units' come before it.
    let link_check = objects.pop().expect("the link check is a job");
    let archive = match toolchain.archive(&objects, &out_dir, LIBRARY) {
        Ok(archive) => archive,
        Err(e) => fail(&format!(
            "error: the C++ core of vornix-macros could not be archived: {e}\n{}",
            compiler.line()
        )),
    };
    if let Err(message) = checks::link(&toolchain, &compiler, &link_check, &archive, &unit_dir) {
        fail(&message);
    }
    for line in link::cargo_lines(&text(&out_dir), LIBRARY, toolchain.stdlib()) {
        println!("{line}");
    }
}

/// Ends the build with `message`, which names what failed.
fn fail(message: &str) -> ! {
    eprintln!("{message}");
    std::process::exit(1);
}

fn text(path: &Path) -> String {
    path.to_string_lossy().into_owned()
}

fn write(path: &Path, text: &str) {
    if let Err(e) = std::fs::write(path, text) {
        fail(&format!("cannot write {path:?}: {e}"));
    }
}

/// The compile of `source` at `level` with `flags` added, its object beside it.
fn job(toolchain: &Toolchain, level: &str, flags: &[&str], source: &Path, dir: &Path) -> Job {
    let family = toolchain.family();
    let mut command = toolchain.compiler(level);
    command.args(flags);
    command.args(family.compile_args(&text(source)));
    let stem = source.file_stem().expect("a file name").to_string_lossy();
    Job {
        command,
        object: dir.join(format!("{stem}.{}", family.object_extension())),
        family,
    }
}
