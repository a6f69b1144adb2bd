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
        let clang = Path::new(program)
            .file_name()
            .is_some_and(|name| name.to_string_lossy().contains("clang"));
        let args: &[&str] = if family == Family::Msvc && !clang {
            &[]
        } else {
            &["--version"]
        };
        let child = Command::new(&path)
            .args(args)
            .stdin(Stdio::null())
            .stdout(Stdio::piped())
            .stderr(Stdio::piped())
            .spawn()
            .map_err(|e| format!("version unknown: {e}"));
        Query { path, child }
    }

    /// The compiler, with the first line that the query printed.
    pub fn answer(self) -> Compiler {
        let version = match self.child.map(Child::wait_with_output) {
            Ok(Ok(output)) => {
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
            Ok(Err(e)) => format!("version unknown: {e}"),
            Err(why) => why,
        };
        Compiler {
            path: self.path,
            version,
        }
    }
}

/// The file that runs for `program`: found on PATH when named without a directory.
fn locate(program: &str) -> String {
    if Path::new(program).components().count() > 1 {
        return program.to_string();
    }
    let names = [program.to_string(), format!("{program}.exe")];
    std::env::var_os("PATH")
        .iter()
        .flat_map(std::env::split_paths)
        .flat_map(|dir| names.iter().map(move |name| dir.join(name)))
        .find(|path| path.is_file())
        .map_or_else(
            || format!("{program} (not found on PATH)"),
            |path| path.to_string_lossy().into_owned(),
        )
}
