//! The C++ toolchain on Windows, found by the `cc` crate: it knows where Visual Studio and the
//! Windows SDK live (and sets up their include and library paths) as well as MinGW, which a
//! build script of our own could only guess. Elsewhere `toolchain.rs` does the same job
//! without building `cc`.

use crate::family::Family;
use crate::rerun::{per_target, user_flags};
use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::Command;

pub struct Toolchain {
    base: cc::Build,
    family: Family,
    /// The user's CXXFLAGS, which `cc` puts among the compiler's arguments.
    user: Vec<String>,
    stdlib: Option<String>,
    tool: cc::Tool,
}

impl Toolchain {
    /// The toolchain of the build script's environment, for units whose files are in
    /// `out_dir`.
    pub fn from_env(target: &str, host: &str, include: &Path, out_dir: &str) -> Toolchain {
        let mut base = cc::Build::new();
        base.cpp(true)
            .include(include)
            .warnings(false)
            .debug(false)
            .cargo_metadata(false)
            .target(target)
            .host(host)
            // Replaced per unit; set so that asking for the compiler needs no OPT_LEVEL.
            .opt_level(2);
        let tool = base.get_compiler();
        let family = Family::of(tool.is_like_msvc());
        for flag in family.flags(out_dir) {
            base.flag(&flag);
        }
        let env = |name: &str| std::env::var(name).ok();
        Toolchain {
            base,
            family,
            user: user_flags(&env, target, host),
            stdlib: crate::link::stdlib(target, per_target(&env, target, host, "CXXSTDLIB")),
            tool,
        }
    }

    pub fn family(&self) -> Family {
        self.family
    }

    pub fn compiler(&self, level: &str) -> Command {
        let mut build = self.base.clone();
        build.opt_level_str(level);
        build.get_compiler().to_command()
    }

    /// The same command without the words of the user's CXXFLAGS, where `cc` put them.
    pub fn compiler_without_user_flags(&self, level: &str) -> Command {
        let full = self.compiler(level);
        let mut args: Vec<OsString> = full.get_args().map(OsString::from).collect();
        let user: Vec<OsString> = self.user.iter().map(OsString::from).collect();
        if let Some(at) = (!user.is_empty())
            .then(|| args.windows(user.len()).position(|w| w == &user[..]))
            .flatten()
        {
            args.drain(at..at + user.len());
        }
        let mut command = Command::new(full.get_program());
        command.args(args);
        for (name, value) in full.get_envs() {
            if let Some(value) = value {
                command.env(name, value);
            }
        }
        command
    }

    pub fn user_flags(&self) -> String {
        self.user.join(" ")
    }

    /// The compiler itself, not a wrapper that runs it.
    pub fn compiler_path(&self) -> &str {
        self.tool.path().to_str().unwrap_or("the C++ compiler")
    }

    pub fn stdlib(&self) -> Option<&str> {
        self.stdlib.as_deref()
    }

    /// Archives `objects` as the library `name` in `out_dir`; the archive's path.
    pub fn archive(
        &self,
        objects: &[PathBuf],
        out_dir: &Path,
        name: &str,
    ) -> Result<PathBuf, String> {
        let mut archive = self.base.clone();
        for object in objects {
            archive.object(object);
        }
        archive.try_compile(name).map_err(|e| format!("{e:?}"))?;
        Ok(match self.family {
            Family::Msvc => out_dir.join(format!("{name}.lib")),
            Family::Gnu => out_dir.join(format!("lib{name}.a")),
        })
    }
}
