//! The C++ toolchain on Windows, found by the `cc` crate: it knows where Visual Studio and the
//! Windows SDK live (and sets up their include and library paths) as well as MinGW, which a
//! build script of our own could only guess. Elsewhere `toolchain.rs` does the same job
//! without building `cc`.

use crate::family::{Family, Level};
use std::path::{Path, PathBuf};
use std::process::Command;

pub struct Toolchain {
    family: Family,
    /// The compiler with `cc`'s flags and ours, one per level.
    tools: Vec<(Level, cc::Tool)>,
}

impl Toolchain {
    pub fn from_env(target: &str, host: &str, include: &Path) -> Toolchain {
        let mut base = cc::Build::new();
        base.cpp(true)
            .include(include)
            .warnings(false)
            .debug(false)
            .target(target)
            .host(host)
            // Replaced per level below; set so that asking for the compiler needs no OPT_LEVEL.
            .opt_level(2);
        let family = Family::of(base.get_compiler().is_like_msvc());
        for flag in family.flags() {
            base.flag(flag);
        }
        let tools = Level::ALL
            .into_iter()
            .map(|level| {
                let mut build = base.clone();
                build.opt_level_str(family.opt_level(level));
                (level, build.get_compiler())
            })
            .collect();
        Toolchain { family, tools }
    }

    pub fn family(&self) -> Family {
        self.family
    }

    pub fn compiler(&self, level: Level) -> Command {
        let (_, tool) = self
            .tools
            .iter()
            .find(|(l, _)| *l == level)
            .expect("a compiler for every level");
        tool.to_command()
    }

    /// Archives `objects` as the library `name` in `out_dir` and tells cargo to link it, and
    /// the C++ standard library where the target has one of its own to name.
    pub fn archive(&self, objects: &[PathBuf], _out_dir: &Path, name: &str) -> Result<(), String> {
        let mut archive = cc::Build::new();
        archive.cpp(true).cargo_metadata(true);
        for object in objects {
            archive.object(object);
        }
        archive.try_compile(name).map_err(|e| format!("{e:?}"))
    }
}
