//! The C++ toolchain on hosts other than Windows: the compiler, its flags, the archiver and the
//! C++ standard library, found from the same variables and with the same defaults as the `cc`
//! crate uses, without building `cc` first (it would be a third of a clean build at one job).
//! On Windows the build script asks `cc` itself (see `cc_toolchain.rs`), which also knows how
//! to find Visual Studio. A proc-macro crate is always built for the machine that builds it, so
//! the target here is the host.

use crate::family::{Family, Level};
use std::path::{Path, PathBuf};
use std::process::Command;

/// Wrappers that may precede the compiler in `CXX` (`CXX="ccache g++"`).
const WRAPPERS: [&str; 5] = ["ccache", "distcc", "sccache", "icecc", "cachepot"];
/// Wrappers that `RUSTC_WRAPPER` may name and that also wrap C++ compilers.
const RUSTC_WRAPPERS: [&str; 2] = ["sccache", "cachepot"];

/// The environment as the toolchain reads it: a variable by name.
pub type Lookup<'a> = &'a dyn Fn(&str) -> Option<String>;

pub struct Toolchain {
    /// The program to run: the compiler, or a wrapper whose first argument is the compiler.
    program: String,
    /// Arguments before the flags: the compiler after a wrapper, words given with it in `CXX`.
    leading: Vec<String>,
    /// Flags after the optimisation level: defaults, CXXFLAGS, includes, the family's own.
    flags: Vec<String>,
    archiver: String,
    /// The C++ standard library to link, if any.
    stdlib: Option<String>,
}

impl Toolchain {
    /// The toolchain of the build script's environment.
    pub fn from_env(target: &str, host: &str, include: &Path) -> Toolchain {
        let lookup = |name: &str| std::env::var(name).ok();
        Toolchain::find(target, host, include, &lookup)
    }

    pub fn find(target: &str, host: &str, include: &Path, env: Lookup) -> Toolchain {
        let var = |base: &str| per_target(env, target, host, base);
        let rustc_wrapper = || env("RUSTC_WRAPPER").filter(|w| RUSTC_WRAPPERS.contains(&stem(w)));
        let (compiler, wrapper, args) = match var("CXX").as_deref().and_then(split_compiler) {
            Some(Named::Path(path)) => (path, None, Vec::new()),
            Some(Named::Words {
                wrapper,
                compiler,
                args,
            }) => (compiler, wrapper.or_else(rustc_wrapper), args),
            None => (
                default_compiler(host).to_string(),
                rustc_wrapper(),
                Vec::new(),
            ),
        };
        let clang = file_name(&compiler).contains("clang");
        let (program, mut leading) = match wrapper {
            Some(wrapper) => (wrapper, vec![compiler]),
            None => (compiler, Vec::new()),
        };
        leading.extend(args);

        let mut flags = Vec::new();
        if env("CRATE_CC_NO_DEFAULTS").is_none() {
            let crt_static =
                env("CARGO_CFG_TARGET_FEATURE").is_some_and(|f| f.contains("crt-static"));
            flags.extend(default_flags(target, clang, crt_static));
        }
        if let Some(user) = var("CXXFLAGS") {
            flags.extend(user.split_ascii_whitespace().map(String::from));
        }
        flags.push("-I".into());
        flags.push(include.to_string_lossy().into_owned());
        flags.extend(words(Family::Gnu.flags()));

        let archiver = var("AR").unwrap_or_else(|| default_archiver(host).to_string());
        let stdlib = match var("CXXSTDLIB") {
            Some(name) if name.is_empty() => None,
            Some(name) => Some(name),
            None => Some(default_stdlib(target).to_string()),
        };
        Toolchain {
            program,
            leading,
            flags,
            archiver,
            stdlib,
        }
    }

    pub fn family(&self) -> Family {
        Family::Gnu
    }

    /// The program and arguments that compile at `level`, before the source and object.
    pub fn compiler_words(&self, level: Level) -> Vec<String> {
        let mut words = vec![self.program.clone()];
        words.extend(self.leading.iter().cloned());
        // First, as `cc` puts it, so that a level in CXXFLAGS still wins.
        words.push(format!("-O{}", Family::Gnu.opt_level(level)));
        words.extend(self.flags.iter().cloned());
        words
    }

    pub fn archiver(&self) -> &str {
        &self.archiver
    }

    pub fn compiler(&self, level: Level) -> Command {
        let words = self.compiler_words(level);
        let mut command = Command::new(&words[0]);
        command.args(&words[1..]);
        command
    }

    /// Archives `objects` as `lib<name>.a` in `out_dir` and tells cargo to link it, and the
    /// C++ standard library after it.
    pub fn archive(&self, objects: &[PathBuf], out_dir: &Path, name: &str) -> Result<(), String> {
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
            Ok(output) if output.status.success() => {}
            Ok(output) => {
                return Err(format!(
                    "{ar:?}: {}\n{}",
                    output.status,
                    String::from_utf8_lossy(&output.stderr)
                ))
            }
            Err(e) => return Err(format!("{ar:?} could not be started: {e}")),
        }
        for line in self.link_lines(out_dir, name) {
            println!("{line}");
        }
        Ok(())
    }

    /// The directives that link the archive `lib<name>.a` of `out_dir`.
    pub fn link_lines(&self, out_dir: &Path, name: &str) -> Vec<String> {
        let mut lines = vec![
            format!("cargo:rustc-link-lib=static={name}"),
            format!("cargo:rustc-link-search=native={}", out_dir.display()),
        ];
        if let Some(stdlib) = &self.stdlib {
            lines.push(format!("cargo:rustc-link-lib={stdlib}"));
        }
        lines
    }
}

/// `BASE_<target>`, `BASE_<target with underscores>`, `HOST_BASE` (`TARGET_BASE` when
/// cross-compiling), `BASE`: the first that is set.
fn per_target(env: Lookup, target: &str, host: &str, base: &str) -> Option<String> {
    let kind = if target == host { "HOST" } else { "TARGET" };
    env(&format!("{base}_{target}"))
        .or_else(|| env(&format!("{base}_{}", target.replace('-', "_"))))
        .or_else(|| env(&format!("{kind}_{base}")))
        .or_else(|| env(base))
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
    let mut words = cxx.split_whitespace().map(String::from);
    let first = words.next()?;
    let mut rest: Vec<String> = words.collect();
    if WRAPPERS.contains(&stem(&first)) && !rest.is_empty() {
        let compiler = rest.remove(0);
        return Some(Named::Words {
            wrapper: Some(first),
            compiler,
            args: rest,
        });
    }
    Some(Named::Words {
        wrapper: None,
        compiler: first,
        args: rest,
    })
}

fn file_name(path: &str) -> &str {
    Path::new(path)
        .file_name()
        .and_then(|name| name.to_str())
        .unwrap_or(path)
}

fn stem(path: &str) -> &str {
    Path::new(path)
        .file_stem()
        .and_then(|name| name.to_str())
        .unwrap_or(path)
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
/// shared library), and the target's word size and architecture, spelled for GCC-like drivers
/// or, for Clang by name, as a target triple. (Of `cc`'s architecture flags, those for targets
/// that are never a host, such as bare-metal ARM, are left out.)
fn default_flags(target: &str, clang: bool, crt_static: bool) -> Vec<String> {
    let mut flags = words(&["-ffunction-sections", "-fdata-sections", "-fPIC"]);
    let darwin_arch = darwin_arch(target).filter(|_| target.contains("darwin"));
    if clang {
        flags.push(match darwin_arch {
            Some(arch) => format!("--target={arch}-apple-darwin"),
            None => format!("--target={}", target.replace("riscv32gc", "riscv32")),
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
    flags.extend(words(&host_arch_flags(target)));
    flags
}

/// Owned copies of `flags`.
fn words(flags: &[&str]) -> Vec<String> {
    let mut words = Vec::new();
    for flag in flags {
        words.push(flag.to_string());
    }
    words
}

/// The instruction set and floating-point ABI that `cc` names for the Linux hosts of 32-bit
/// ARM, 32-bit x86 and RISC-V.
fn host_arch_flags(target: &str) -> Vec<&'static str> {
    let mut flags = Vec::new();
    let hard_float = target.ends_with("hf");
    if target.starts_with("armv7") && target.contains("-linux-") {
        flags.push("-march=armv7-a");
        if target.ends_with("eabihf") {
            flags.push("-mfpu=vfpv3-d16");
        }
    }
    if target.starts_with("armv4t-unknown-linux-") {
        flags.extend(["-march=armv4t", "-marm", "-mfloat-abi=soft"]);
    }
    if target.starts_with("armv5te-unknown-linux-") {
        flags.extend(["-march=armv5te", "-marm", "-mfloat-abi=soft"]);
    }
    if target.starts_with("arm-unknown-linux-") {
        flags.extend(["-march=armv6", "-marm"]);
        flags.push(if hard_float {
            "-mfpu=vfp"
        } else {
            "-mfloat-abi=soft"
        });
    }
    if target.starts_with("i586-unknown-linux-") {
        flags.push("-march=pentium");
    }
    if target.starts_with("i686-unknown-linux-") {
        flags.push("-march=i686");
    }
    if target == "i686-unknown-linux-musl" || target == "i586-unknown-linux-musl" {
        flags.push("-Wl,-melf_i386");
    }
    let bsd = target.contains("freebsd") || target.contains("openbsd");
    if target.starts_with("riscv64") && (target.contains("linux") || bsd) {
        flags.extend(["-march=rv64gc", "-mabi=lp64d", "-mcmodel=medany"]);
    } else if target.starts_with("riscv32") && target.contains("linux") {
        flags.extend(["-march=rv32gc", "-mabi=ilp32d", "-mcmodel=medany"]);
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

fn default_stdlib(target: &str) -> &'static str {
    if target.contains("apple") || target.contains("freebsd") || target.contains("openbsd") {
        "c++"
    } else if target.contains("android") {
        "c++_shared"
    } else {
        "stdc++"
    }
}
