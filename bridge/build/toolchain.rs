//! The C++ toolchain on hosts other than Windows: the compiler, its flags, the archiver and the
//! C++ runtime, found from the variables that the `cc` crate reads and with its defaults,
//! without building `cc` first (it would lengthen every clean build: see bench/README.md). On
//! Windows the build script asks `cc` itself (`cc_toolchain.rs`), which knows where Visual
//! Studio lives. A proc-macro is always built for the machine that builds it, whose compiler
//! already targets it: of `cc`'s target flags only those that pick the word size or the Apple
//! architecture are kept, for a Rust toolchain of another width than the system's compiler.

use crate::family::Family;
use crate::rerun::{per_target, user_flags, Lookup};
use std::ffi::OsStr;
use std::path::{Path, PathBuf};
use std::process::Command;

/// Wrappers that may precede the compiler in `CXX` (`CXX="ccache g++"`).
const WRAPPERS: [&str; 5] = ["ccache", "distcc", "sccache", "icecc", "cachepot"];
/// Wrappers that `RUSTC_WRAPPER` may name and that also wrap C++ compilers.
const RUSTC_WRAPPERS: [&str; 2] = ["sccache", "cachepot"];

pub struct Toolchain {
    /// The program to run: the compiler, or a wrapper whose first argument is the compiler.
    program: String,
    /// Arguments before the flags: the compiler after a wrapper, words given with it in `CXX`.
    leading: Vec<String>,
    /// Whether `program` is a wrapper and `leading[0]` the compiler.
    wrapped: bool,
    /// Flags after the optimisation level and before the user's: `cc`'s defaults.
    defaults: Vec<String>,
    /// The user's CXXFLAGS, as words.
    user: Vec<String>,
    /// Flags after the user's: the include path and the build script's own.
    own: Vec<String>,
    archiver: String,
    /// The C++ runtime to link, if any.
    stdlib: Option<String>,
}

impl Toolchain {
    /// The toolchain of the build script's environment, for units whose files are in
    /// `out_dir`.
    pub fn from_env(target: &str, host: &str, include: &Path, out_dir: &str) -> Toolchain {
        let lookup = |name: &str| std::env::var(name).ok();
        let extra = Family::Gnu.flags(out_dir);
        Toolchain::find(target, host, include, &extra, &lookup)
    }

    /// The toolchain that `env` describes; `extra` are the build script's own flags, given
    /// after the user's.
    pub fn find(
        target: &str,
        host: &str,
        include: &Path,
        extra: &[String],
        env: Lookup,
    ) -> Toolchain {
        let cxx = per_target(env, target, host, "CXX");
        let (compiler, wrapper, args) = match cxx.as_deref().and_then(split_compiler) {
            Some(Named::Path(path)) => (path, None, Vec::new()),
            Some(Named::Words {
                wrapper: Some(wrapper),
                compiler,
                args,
            }) => (compiler, Some(wrapper), args),
            Some(Named::Words {
                wrapper: None,
                compiler,
                args,
            }) => (compiler, rustc_wrapper(env), args),
            None => (
                default_compiler(host).to_string(),
                rustc_wrapper(env),
                Vec::new(),
            ),
        };
        let clang = file_name(&compiler).contains("clang");
        let wrapped = wrapper.is_some();
        let (program, mut leading) = match wrapper {
            Some(wrapper) => (wrapper, vec![compiler]),
            None => (compiler, Vec::new()),
        };
        leading.extend(args);

        let mut defaults = Vec::new();
        if env("CRATE_CC_NO_DEFAULTS").is_none() {
            let features = env("CARGO_CFG_TARGET_FEATURE").unwrap_or_default();
            defaults = default_flags(target, clang, features.contains("crt-static"));
        }
        let mut own = vec!["-I".to_string(), include.to_string_lossy().into_owned()];
        own.extend_from_slice(extra);
        Toolchain {
            program,
            leading,
            wrapped,
            defaults,
            user: user_flags(env, target, host),
            own,
            archiver: per_target(env, target, host, "AR")
                .unwrap_or_else(|| default_archiver(host).to_string()),
            stdlib: crate::link::stdlib(target, per_target(env, target, host, "CXXSTDLIB")),
        }
    }

    pub fn family(&self) -> Family {
        Family::Gnu
    }

    /// The program and arguments that compile at `level` (as OPT_LEVEL spells it), before the
    /// source and object; without the user's CXXFLAGS when `user` is false.
    pub fn compiler_words(&self, level: &str, user: bool) -> Vec<String> {
        let mut words = vec![self.program.clone()];
        words.extend_from_slice(&self.leading);
        // First, as `cc` puts it, so that a level in CXXFLAGS still wins.
        words.push(format!("-O{level}"));
        words.extend_from_slice(&self.defaults);
        if user {
            words.extend_from_slice(&self.user);
        }
        words.extend_from_slice(&self.own);
        words
    }

    pub fn compiler(&self, level: &str) -> Command {
        command(&self.compiler_words(level, true))
    }

    pub fn compiler_without_user_flags(&self, level: &str) -> Command {
        command(&self.compiler_words(level, false))
    }

    /// The user's CXXFLAGS, as the compiler gets them.
    pub fn user_flags(&self) -> String {
        let mut flags = String::new();
        for word in &self.user {
            if !flags.is_empty() {
                flags.push(' ');
            }
            flags += word;
        }
        flags
    }

    /// The compiler itself, not a wrapper that runs it.
    pub fn compiler_path(&self) -> &str {
        if self.wrapped {
            &self.leading[0]
        } else {
            &self.program
        }
    }

    pub fn archiver(&self) -> &str {
        &self.archiver
    }

    pub fn stdlib(&self) -> Option<&str> {
        self.stdlib.as_deref()
    }

    /// Archives `objects` as `lib<name>.a` in `out_dir`; the archive's path.
    pub fn archive(
        &self,
        objects: &[PathBuf],
        out_dir: &Path,
        name: &str,
    ) -> Result<PathBuf, String> {
        let library = out_dir.join(format!("lib{name}.a"));
        // `ar` adds to an archive that exists; objects of units that are gone must not stay.
        let _ = std::fs::remove_file(&library);
        let mut ar = Command::new(&self.archiver);
        // No timestamps in the archive, as `cc` asks of Apple's `ar` too.
        ar.env("ZERO_AR_DATE", "1")
            .arg("crs")
            .arg(&library)
            .args(objects);
        match ar.output() {
            Ok(output) if output.status.success() => Ok(library),
            Ok(output) => {
                let stderr = String::from_utf8_lossy(&output.stderr);
                Err(format!("{ar:?}: {}\n{stderr}", output.status))
            }
            Err(e) => Err(format!("{ar:?} could not be started: {e}")),
        }
    }
}

fn command(words: &[String]) -> Command {
    let mut command = Command::new(&words[0]);
    command.args(&words[1..]);
    command
}

/// What `CXX` names.
enum Named {
    /// A file that exists: the compiler, spaces and all.
    Path(String),
    /// Words: an optional wrapper, the compiler, and arguments for it.
    Words {
        wrapper: Option<String>,
        compiler: String,
        args: Vec<String>,
    },
}

fn split_compiler(cxx: &str) -> Option<Named> {
    if Path::new(cxx).exists() {
        return Some(Named::Path(cxx.to_string()));
    }
    let mut words: Vec<String> = Vec::new();
    for word in cxx.split_whitespace() {
        words.push(word.to_string());
    }
    if words.is_empty() {
        return None;
    }
    let first = words.remove(0);
    if WRAPPERS.contains(&stem(&first)) && !words.is_empty() {
        let compiler = words.remove(0);
        return Some(Named::Words {
            wrapper: Some(first),
            compiler,
            args: words,
        });
    }
    Some(Named::Words {
        wrapper: None,
        compiler: first,
        args: words,
    })
}

/// The wrapper that `RUSTC_WRAPPER` names, when it also wraps C++ compilers.
fn rustc_wrapper(env: Lookup) -> Option<String> {
    let wrapper = env("RUSTC_WRAPPER")?;
    RUSTC_WRAPPERS.contains(&stem(&wrapper)).then_some(wrapper)
}

fn file_name(path: &str) -> &str {
    let name = Path::new(path).file_name();
    name.and_then(OsStr::to_str).unwrap_or(path)
}

fn stem(path: &str) -> &str {
    let stem = Path::new(path).file_stem();
    stem.and_then(OsStr::to_str).unwrap_or(path)
}

fn default_compiler(host: &str) -> &'static str {
    // On illumos and Solaris `c++` may be another vendor's compiler; GCC is `g++` there.
    if host.contains("solaris") || host.contains("illumos") {
        "g++"
    } else {
        "c++"
    }
}

fn default_archiver(host: &str) -> &'static str {
    // illumos' own `ar` takes other options; its GNU one is `gar`.
    if host.contains("illumos") {
        "gar"
    } else {
        "ar"
    }
}

/// What `cc` gives a compiler by default for `target`: sections per function and datum (so
/// the linker drops what no macro calls), position-independent code (the core goes into a
/// shared library), and the word size or Apple architecture, spelled for GCC-like drivers or,
/// for Clang by name, as a target triple.
fn default_flags(target: &str, clang: bool, crt_static: bool) -> Vec<String> {
    let mut flags: Vec<String> = vec![
        "-ffunction-sections".into(),
        "-fdata-sections".into(),
        "-fPIC".into(),
    ];
    let darwin_arch = if target.contains("darwin") {
        darwin_arch(target)
    } else {
        None
    };
    if clang {
        flags.push(match (darwin_arch, target.split_once("riscv32gc")) {
            (Some(arch), _) => format!("--target={arch}-apple-darwin"),
            // Clang knows the architecture without its extensions' letters.
            (None, Some((before, after))) => format!("--target={before}riscv32{after}"),
            (None, None) => format!("--target={target}"),
        });
        return flags;
    }
    if target.contains("i686") || target.contains("i586") {
        flags.push("-m32".into());
    } else if target == "x86_64-unknown-linux-gnux32" {
        flags.push("-mx32".into());
    } else if target.contains("x86_64") || target.contains("powerpc64") {
        flags.push("-m64".into());
    }
    if let Some(arch) = darwin_arch {
        flags.push("-arch".into());
        flags.push(arch.into());
    }
    if crt_static {
        flags.push("-static".into());
    }
    flags
}

fn darwin_arch(target: &str) -> Option<&'static str> {
    if target.contains("x86_64") {
        Some("x86_64")
    } else if target.contains("arm64e") {
        Some("arm64e")
    } else if target.contains("aarch64") {
        Some("arm64")
    } else if target.contains("i686") {
        Some("i386")
    } else if target.contains("powerpc") {
        Some("ppc")
    } else {
        None
    }
}
