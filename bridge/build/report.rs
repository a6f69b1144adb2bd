//! What a user reads when the C++ core cannot be built: which compiler (its path and version),
//! what was run, how it ended, the first lines it wrote, and what to change. The cause is
//! named only when a check found it: C++20 support when a small C++20 program fails without
//! the user's flags, the user's flags when it compiles without them and fails with them, the
//! compiler and its runtime when the core compiles but its symbols do not all resolve.

use crate::compile::Failure;
use crate::compiler::Compiler;

/// Lines of the compiler's output to show: enough for the first error and its context.
const SHOWN_LINES: usize = 20;

/// What the small C++20 program found, after a unit failed to compile.
#[cfg_attr(test, derive(Clone, Debug, PartialEq, Eq))]
pub enum Standard {
    /// It compiles with the flags in use: the compiler fails on the core's own code.
    Accepted,
    /// It compiles without the user's flags and not with them.
    BrokenByFlags(String),
    /// It does not compile even without the user's flags.
    Rejected,
}

const KNOWN_GOOD: &str = "GCC 12 and Clang 14 are known to work (newer versions, Apple Clang \
                          and MSVC 2022 are expected to)";

/// The message of a compile that failed; `others` counts further units that failed.
pub fn compile_failed(
    compiler: &Compiler,
    command: &str,
    failure: &Failure,
    standard: Option<&Standard>,
    others: usize,
) -> String {
    let mut text = String::from("error: the C++ core of vornix-macros could not be compiled\n");
    text += &format!("{}\ncommand: {command}\n", compiler.line());
    match failure {
        Failure::NotStarted(reason) => {
            text += &format!("the compiler could not be started: {reason}\n");
            text += &format!(
                "vornix-macros needs a C++20 compiler: {KNOWN_GOOD}. Set CXX to name one, for \
                 example `CXX=clang++ cargo build`.\n"
            );
            return text;
        }
        Failure::Failed { status, output } => {
            text += &format!("{status}\n");
            text += &first_lines(output);
        }
        Failure::NoObject { file, output } => {
            text += &format!(
                "the compiler ended successfully but wrote no object: {file} is missing or \
                 empty (a compiler wrapper that does not compile?)\n"
            );
            text += &first_lines(output);
        }
    }
    if others > 0 {
        text += &format!("({others} other compile units failed as well)\n");
    }
    text += &match standard {
        Some(Standard::Rejected) => format!(
            "This compiler does not compile a small C++20 program either, even without \
             CXXFLAGS: it is too old for this crate, or not a working C++ compiler. \
             vornix-macros needs a C++20 compiler: {KNOWN_GOOD}. Set CXX to choose one, for \
             example `CXX=clang++ cargo build`.\n"
        ),
        Some(Standard::BrokenByFlags(flags)) => format!(
            "The flags from CXXFLAGS (`{flags}`) cause this: the compiler builds a small C++20 \
             program without them and not with them. vornix-macros needs C++ exceptions and \
             the standard library; remove those flags for this build.\n"
        ),
        Some(Standard::Accepted) => format!(
            "This compiler builds a small C++20 program, but not this crate's code. {KNOWN_GOOD}; \
             set CXX to choose another compiler, for example `CXX=clang++ cargo build`.\n"
        ),
        None => format!(
            "{KNOWN_GOOD}; set CXX to choose another compiler, for example `CXX=clang++ cargo \
             build`.\n"
        ),
    };
    text
}

/// The message of a core that compiled but does not link with the C++ runtime: `undefined`
/// are the symbols the linker named.
pub fn link_failed(
    compiler: &Compiler,
    command: &str,
    stdlib: Option<&str>,
    status: &str,
    output: &str,
    undefined: &[String],
) -> String {
    let runtime = stdlib.map_or("no C++ runtime".to_string(), |lib| format!("`-l{lib}`"));
    let mut text = format!(
        "error: the C++ core of vornix-macros compiled, but does not link with {runtime}\n"
    );
    text += &format!("{}\ncommand: {command}\n{status}\n", compiler.line());
    if undefined.is_empty() {
        text += &first_lines(output);
    } else {
        text += "undefined symbols:\n";
        for symbol in undefined.iter().take(SHOWN_LINES) {
            text += &format!("    {symbol}\n");
        }
        if undefined.len() > SHOWN_LINES {
            text += &format!("    ... ({} more)\n", undefined.len() - SHOWN_LINES);
        }
    }
    text += &format!(
        "The proc-macro would not load. This compiler's standard headers and the C++ runtime \
         it links do not match (for example a Clang older than the GCC whose libstdc++ it \
         uses). {KNOWN_GOOD}; set CXX to choose another compiler, or CXXSTDLIB to name the \
         runtime to link.\n"
    );
    text
}

/// The symbols a linker reports as undefined, each once, in the order first named: GNU ld
/// and gold (undefined reference to `...'), LLD (undefined symbol: ...), Apple's ld (the
/// quoted names under "Undefined symbols"), MSVC's link (unresolved external symbol ...).
pub fn undefined_symbols(output: &str) -> Vec<String> {
    let mut symbols: Vec<String> = Vec::new();
    let mut apple_list = false;
    for line in output.lines() {
        let found = if let Some((_, rest)) = line.split_once("undefined reference to `") {
            rest.rsplit_once('\'').map(|(name, _)| name)
        } else if let Some((_, rest)) = line.split_once("undefined symbol: ") {
            Some(rest.trim())
        } else if let Some((_, rest)) = line.split_once("unresolved external symbol ") {
            rest.split_whitespace().next()
        } else if line.starts_with("Undefined symbols") {
            apple_list = true;
            None
        } else if apple_list && line.trim_start().starts_with('"') {
            line.trim().split('"').nth(1)
        } else {
            apple_list = apple_list && line.starts_with(' ');
            None
        };
        if let Some(name) = found.filter(|name| !name.is_empty()) {
            if !symbols.iter().any(|known| known == name) {
                symbols.push(name.to_string());
            }
        }
    }
    symbols
}

fn first_lines(output: &str) -> String {
    let lines: Vec<&str> = output.lines().filter(|l| !l.trim().is_empty()).collect();
    if lines.is_empty() {
        return "it printed nothing\n".into();
    }
    let mut text = String::from("first lines of its output:\n");
    for line in lines.iter().take(SHOWN_LINES) {
        text += &format!("    {line}\n");
    }
    if lines.len() > SHOWN_LINES {
        text += &format!("    ... ({} more lines)\n", lines.len() - SHOWN_LINES);
    }
    text
}
