//! The one message a user sees when the C++ core cannot be compiled: what was run, how it
//! ended, the first lines it wrote, and what this crate needs of a compiler.

/// How a compiler run ended, when it did not succeed.
pub enum Failure {
    /// The command could not be started (usually: no such compiler installed).
    NotStarted(String),
    /// The compiler ran and failed.
    Failed { status: String, output: String },
}

/// Lines of the compiler's output to show: enough for the first error and its context.
const SHOWN_LINES: usize = 20;

/// `command` is the compiler command as run; `cxx20` tells whether the compiler accepted a
/// small C++20 test (`None` when it was not tried); `others` counts further units that failed.
pub fn message(command: &str, failure: &Failure, cxx20: Option<bool>, others: usize) -> String {
    let mut text = String::from("error: the C++ core of vornix-macros could not be compiled\n");
    text += &format!("command: {command}\n");
    match failure {
        Failure::NotStarted(reason) => {
            text += &format!("the compiler could not be started: {reason}\n");
        }
        Failure::Failed { status, output } => {
            text += &format!("{status}\n");
            let lines: Vec<&str> = output.lines().filter(|l| !l.trim().is_empty()).collect();
            if lines.is_empty() {
                text += "the compiler printed nothing\n";
            } else {
                text += "first lines of its output:\n";
                for line in lines.iter().take(SHOWN_LINES) {
                    text += &format!("    {line}\n");
                }
                if lines.len() > SHOWN_LINES {
                    text += &format!("    ... ({} more lines)\n", lines.len() - SHOWN_LINES);
                }
            }
        }
    }
    if others > 0 {
        text += &format!("({others} other compile units failed as well)\n");
    }
    if cxx20 == Some(false) {
        text += "This compiler does not compile a small C++20 test program either: it is too \
                 old for this crate, or not a working C++ compiler.\n";
    }
    text += "vornix-macros needs a C++20 compiler: GCC 12 and Clang 14 are known to work \
             (newer versions, Apple Clang and MSVC 2022 are expected to). Set CXX to choose \
             one, for example `CXX=clang++ cargo build`.\n";
    text
}
