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

#[path = "build/compile.rs"]
mod compile;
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
use report::{Compiler, Standard};
use std::env;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use toolchain::Toolchain;

const SOURCE_LIST: &str = "core-sources.txt";
const SOURCE_DIRS: [&str; 2] = ["src", "syntax"];
const LIBRARY: &str = "vornix_core";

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
        .unwrap_or_else(|e| fail(&format!("cannot read {SOURCE_LIST}: {e}")));
    let units = units::parse(&list).unwrap_or_else(|e| fail(&format!("{SOURCE_LIST}: {e}")));

    let unit_dir = out_dir.join("core");
    std::fs::create_dir_all(&unit_dir)
        .unwrap_or_else(|e| fail(&format!("cannot create {unit_dir:?}: {e}")));
    let toolchain = Toolchain::from_env(&target, &host, &root, &text(&unit_dir));
    let family = toolchain.family();
    let compiler_path = locate(toolchain.compiler_path());
    // Asked now, answered while the units compile.
    let version = version_of(&compiler_path, family);

    let root_text = text(&root);
    let mut jobs = Vec::new();
    for unit in &units {
        let file = unit_dir.join(format!("unit-{}.cpp", unit.name));
        write(&file, &units::text(&root_text, &unit.sources));
        jobs.push(job(
            &toolchain,
            family.opt_level(unit.level),
            &file,
            &unit_dir,
        ));
    }
    // The program of the link check, compiled with the units.
    let program = unit_dir.join("link-check.cpp");
    write(&program, link::PROGRAM);
    jobs.push(job(&toolchain, "0", &program, &unit_dir));
    let commands: Vec<String> = jobs
        .iter()
        .map(|job| format!("{:?}", job.command))
        .collect();
    let objects: Vec<PathBuf> = jobs.iter().map(|job| job.object.clone()).collect();

    let limit = Limit::from_env();
    // For the build log (cargo keeps a build script's output; `-vv` shows it).
    println!("{} units ({})", units.len(), limit.describe());
    let failures = compile::run_all(jobs, limit);
    let compiler = Compiler {
        path: compiler_path,
        version: answer(version),
    };
    println!("{}", compiler.line());
    if let Some((first, failure)) = failures.first() {
        // A compiler that ran and failed may be too old, or broken by the user's flags; one
        // that did not start or wrote nothing says nothing about either.
        let standard = match failure {
            Failure::Failed { .. } => Some(probe_standard(&toolchain, &unit_dir)),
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

    let (link_check, unit_objects) = objects.split_last().expect("the link check is a job");
    let archive = toolchain
        .archive(unit_objects, &out_dir, LIBRARY)
        .unwrap_or_else(|e| {
            fail(&format!(
                "error: the C++ core of vornix-macros could not be archived: {e}\n{}",
                compiler.line()
            ))
        });
    check_link(&toolchain, &compiler, link_check, &archive, &unit_dir);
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
    std::fs::write(path, text).unwrap_or_else(|e| fail(&format!("cannot write {path:?}: {e}")));
}

/// The compile of `source` at `level`, its object beside it.
fn job(toolchain: &Toolchain, level: &str, source: &Path, dir: &Path) -> Job {
    let family = toolchain.family();
    let mut command = toolchain.compiler(level);
    command.args(family.compile_args(&text(source)));
    let stem = source.file_stem().expect("a file name").to_string_lossy();
    Job {
        command,
        object: dir.join(format!("{stem}.{}", family.object_extension())),
        family,
    }
}

/// The file that runs for `program`: found on PATH when named without a directory.
fn locate(program: &str) -> String {
    if Path::new(program).components().count() > 1 {
        return program.to_string();
    }
    let names = [program.to_string(), format!("{program}.exe")];
    env::var_os("PATH")
        .iter()
        .flat_map(env::split_paths)
        .flat_map(|dir| names.iter().map(move |name| dir.join(name)))
        .find(|path| path.is_file())
        .map_or_else(
            || format!("{program} (not found on PATH)"),
            |path| text(&path),
        )
}

fn version_of(compiler: &str, family: Family) -> Result<Child, String> {
    Command::new(compiler)
        .args(family.version_args())
        .stdin(Stdio::null())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .map_err(|e| format!("version unknown: {e}"))
}

/// The first line that the version query printed.
fn answer(query: Result<Child, String>) -> String {
    let output = match query.map(Child::wait_with_output) {
        Ok(Ok(output)) => output,
        Ok(Err(e)) => return format!("version unknown: {e}"),
        Err(why) => return why,
    };
    let printed = [output.stdout, output.stderr].concat();
    String::from_utf8_lossy(&printed)
        .lines()
        .map(str::trim)
        .find(|line| !line.is_empty())
        .map_or_else(
            || "version unknown: it printed nothing".into(),
            String::from,
        )
}

/// Whether the compiler builds a small C++20 program with the flags in use and, if not,
/// without the user's CXXFLAGS: tells a compiler too old for this crate, and flags that
/// break it, from an error in the crate's own code. Run only after a failure. The program
/// uses what the core relies on besides the language: exceptions and the string library.
fn probe_standard(toolchain: &Toolchain, dir: &Path) -> Standard {
    let source = dir.join("standard-check.cpp");
    let program = "// Generated by the vornix-macros build script.\n\
                   #include <span>\n#include <string>\n#include <string_view>\n\
                   template <class T> concept Small = sizeof(T) <= 8;\n\
                   consteval int answer() { return 42; }\n\
                   static_assert(Small<int> && answer() == 42);\n\
                   int first(std::span<const int> s) { return s.empty() ? 0 : s[0]; }\n\
                   std::size_t check(std::string_view text) {\n\
                   \x20 try {\n\
                   \x20   if (!text.starts_with('a')) throw std::u32string(U\"b\");\n\
                   \x20   return std::string(text).size();\n\
                   \x20 } catch (const std::u32string& e) {\n\
                   \x20   return e.size();\n\
                   \x20 }\n\
                   }\n";
    if std::fs::write(&source, program).is_err() {
        return Standard::Accepted;
    }
    let family = toolchain.family();
    let object = dir.join(format!("standard-check.{}", family.object_extension()));
    let compiles = |mut command: Command| {
        command
            .args(family.compile_args(&text(&source)))
            .args(family.output_args(&text(&object)))
            .output()
            .is_ok_and(|output| output.status.success())
    };
    if compiles(toolchain.compiler("0")) {
        Standard::Accepted
    } else if compiles(toolchain.compiler_without_user_flags("0")) {
        Standard::BrokenByFlags(toolchain.user_flags())
    } else {
        Standard::Rejected
    }
}

/// Links the program of `object` against `archive` and the C++ runtime, or ends the build
/// naming what is missing.
fn check_link(
    toolchain: &Toolchain,
    compiler: &Compiler,
    object: &Path,
    archive: &Path,
    dir: &Path,
) {
    let family = toolchain.family();
    let program = dir.join(if cfg!(windows) {
        "link-check.exe"
    } else {
        "link-check"
    });
    let mut command = toolchain.compiler("0");
    command.args(family.link_args(
        &text(object),
        &text(archive),
        toolchain.stdlib(),
        &text(&program),
    ));
    let shown = format!("{command:?}");
    let output = command.output().unwrap_or_else(|e| {
        fail(&format!(
            "error: the C++ core of vornix-macros could not be linked: {e}\n{}\ncommand: {shown}",
            compiler.line()
        ))
    });
    if output.status.success() {
        return;
    }
    let printed = format!(
        "{}{}",
        String::from_utf8_lossy(&output.stderr),
        String::from_utf8_lossy(&output.stdout)
    );
    fail(&report::link_failed(
        compiler,
        &shown,
        toolchain.stdlib(),
        &output.status.to_string(),
        &printed,
        &report::undefined_symbols(&printed),
    ));
}
