//! The compiler as the user should recognise it in the build's messages: the file that runs
//! and the first line of its version.

use crate::family::Family;
use std::path::Path;
use std::process::{Child, Command, Stdio};

/// The compiler's path and version, asked once.
pub struct Compiler {
    /// The file run (found on PATH when named without one), or its name when it is not found.
    pub path: String,
    /// The first line of its version output, or why there is none.
    pub version: String,
}

impl Compiler {
    /// `compiler: PATH (VERSION)`, the line of every message and of the build's log.
    pub fn line(&self) -> String {
        format!("compiler: {} ({})", self.path, self.version)
    }
}

/// The version query of `program`, started: it runs while the units compile.
pub struct Query {
    path: String,
    child: Result<Child, String>,
}

impl Query {
    pub fn start(program: &str, family: Family) -> Query {
        let path = locate(program);
        // MSVC's `cl` takes no `--version` but names itself, version included, on its first
        // line when run with no source; clang-cl answers `--version` as Clang does.
        let name = Path::new(program).file_name().unwrap_or_default();
        let clang = name.to_string_lossy().contains("clang");
        let mut command = Command::new(&path);
        if family != Family::Msvc || clang {
            command.arg("--version");
        }
        let child = command
            .stdin(Stdio::null())
            .stdout(Stdio::piped())
            .stderr(Stdio::piped())
            .spawn()
            .map_err(|e| format!("version unknown: {e}"));
        Query { path, child }
    }

    /// The compiler, with the first line that the query printed.
    pub fn answer(self) -> Compiler {
        let version = match self.child {
            Ok(child) => match child.wait_with_output() {
                Ok(output) => first_line(&output.stdout)
                    .or_else(|| first_line(&output.stderr))
                    .unwrap_or_else(|| "version unknown: it printed nothing".into()),
                Err(e) => format!("version unknown: {e}"),
            },
            Err(why) => why,
        };
        Compiler {
            path: self.path,
            version,
        }
    }
}

/// The first line of `printed` that is not blank, trimmed.
fn first_line(printed: &[u8]) -> Option<String> {
    for line in String::from_utf8_lossy(printed).lines() {
        let line = line.trim();
        if !line.is_empty() {
            return Some(line.to_string());
        }
    }
    None
}

/// The file that runs for `program`: found on PATH when named without a directory.
fn locate(program: &str) -> String {
    if Path::new(program).components().count() > 1 {
        return program.to_string();
    }
    let exe = format!("{program}.exe");
    if let Some(path) = std::env::var_os("PATH") {
        for dir in std::env::split_paths(&path) {
            for name in [program, exe.as_str()] {
                let candidate = dir.join(name);
                if candidate.is_file() {
                    return candidate.to_string_lossy().into_owned();
                }
            }
        }
    }
    format!("{program} (not found on PATH)")
}
