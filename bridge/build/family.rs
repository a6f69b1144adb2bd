//! The compiler options that differ between compiler families. The toolchain lookup finds the
//! compiler and gives it the target's flags; what it leaves to the build script is chosen
//! here, by family, so that GCC, Clang (Apple's too) and MSVC each get options they understand.

/// How a compiler spells its options.
#[derive(Clone, Copy, PartialEq, Eq)]
#[cfg_attr(test, derive(Debug))]
pub enum Family {
    /// GCC, and Clang through its GCC-compatible driver (`clang++`, Apple's `c++`).
    Gnu,
    /// MSVC's `cl.exe`, and `clang-cl`, which takes the same options.
    Msvc,
}

impl Family {
    pub fn of(msvc_like: bool) -> Family {
        if msvc_like {
            Family::Msvc
        } else {
            Family::Gnu
        }
    }

    /// A unit's level (as OPT_LEVEL spells it) in the form the family's toolchain lookup
    /// turns into its `-O`/`/O` option. MSVC has no level between none and its size
    /// optimisation, and the parsers' recursion needs optimised frames: what GCC and Clang
    /// compile at `g` MSVC compiles at its cheapest optimising level.
    pub fn opt_level(self, level: &str) -> &str {
        match (self, level) {
            (Family::Msvc, "g") => "1",
            _ => level,
        }
    }

    /// Options every unit is compiled with, besides those of the toolchain lookup.
    /// `out_dir` is where the units' files are: the path is mapped away, so that the objects
    /// (their debug information, if the user's flags ask for it) are the same in any target
    /// directory.
    pub fn flags(self, out_dir: &str) -> Vec<String> {
        match self {
            // `-pipe` hands the assembly to the assembler without a temporary file.
            Family::Gnu => vec![
                "-std=c++20".into(),
                "-pipe".into(),
                format!("-ffile-prefix-map={out_dir}=."),
            ],
            // C++ exceptions are caught inside the library; standard conformance as GCC and
            // Clang have it; `__cplusplus` tells the truth; the sources are UTF-8.
            Family::Msvc => vec![
                "/std:c++20".into(),
                "/EHsc".into(),
                "/permissive-".into(),
                "/Zc:__cplusplus".into(),
                "/utf-8".into(),
                "/nologo".into(),
            ],
        }
    }

    /// The arguments that compile `source` (without naming the object).
    pub fn compile_args(self, source: &str) -> Vec<String> {
        match self {
            Family::Gnu => vec!["-c".into(), source.into()],
            Family::Msvc => vec!["/c".into(), source.into()],
        }
    }

    /// The arguments that name the object a compile writes.
    pub fn output_args(self, object: &str) -> Vec<String> {
        match self {
            Family::Gnu => vec!["-o".into(), object.into()],
            Family::Msvc => vec![format!("/Fo{object}")],
        }
    }

    /// The arguments that link `source` with `archive` and the C++ runtime `stdlib` into the
    /// program `program`: the check that the archive's symbols all resolve. MSVC's linker
    /// finds its runtime by itself.
    pub fn link_args(
        self,
        source: &str,
        archive: &str,
        stdlib: Option<&str>,
        program: &str,
    ) -> Vec<String> {
        match self {
            Family::Gnu => {
                let mut args = vec![source.into(), archive.into()];
                if let Some(lib) = stdlib {
                    args.push(format!("-l{lib}"));
                }
                args.push("-o".into());
                args.push(program.into());
                args
            }
            Family::Msvc => vec![
                source.into(),
                format!("/Fe{program}"),
                "/link".into(),
                archive.into(),
            ],
        }
    }

    /// The extension `cc` expects of objects that it archives.
    pub fn object_extension(self) -> &'static str {
        match self {
            Family::Gnu => "o",
            Family::Msvc => "obj",
        }
    }
}
