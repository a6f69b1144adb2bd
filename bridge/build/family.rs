//! The compiler flags that differ between compiler families. The toolchain lookup finds the
//! compiler and gives it the target's flags; what it leaves to the build script is chosen
//! here, by family, so that GCC, Clang (Apple's too) and MSVC each get options they understand.

/// How a compiler spells its options.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Family {
    /// GCC, and Clang through its GCC-compatible driver (`clang++`, Apple's `c++`).
    Gnu,
    /// MSVC's `cl.exe`, and `clang-cl`, which takes the same options.
    Msvc,
}

/// How much a group of sources is worth optimising.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Level {
    /// For the inner loops that run for every token of a macro call (token streams and their
    /// builder, the wire format, the keyword check).
    Full,
    /// For code that runs once per syntax node or generated piece (the parsers, the
    /// generators, the entry points), leaving the per-token work to calls into the code above:
    /// as light as the parsers' frames allow, the recursion's depth being bounded by the frame
    /// size that the stack sizing assumes.
    Node,
    /// For code that runs a few times per call on a handful of tokens: optimised where it
    /// costs little compile time.
    Light,
}

impl Level {
    /// Every level, dearest first.
    pub const ALL: [Level; 3] = [Level::Full, Level::Node, Level::Light];
}

impl Family {
    pub fn of(msvc_like: bool) -> Family {
        if msvc_like {
            Family::Msvc
        } else {
            Family::Gnu
        }
    }

    /// The level as the family's `-O`/`/O` option takes it (put before CXXFLAGS, so a user's
    /// own level still wins). MSVC has no level between its size and speed optimisations; its
    /// `/O1` is the cheaper one to compile, and the parsers keep `/O2` there, their frames
    /// being what bounds the recursion (measured for GCC's -Og, not for MSVC's `/O1`).
    pub fn opt_level(self, level: Level) -> &'static str {
        match (self, level) {
            (_, Level::Full) | (Family::Msvc, Level::Node) => "2",
            (Family::Gnu, Level::Node | Level::Light) => "g",
            (Family::Msvc, Level::Light) => "1",
        }
    }

    /// Options every source is compiled with, besides those of `cc`.
    pub fn flags(self) -> &'static [&'static str] {
        match self {
            // `-pipe` hands the assembly to the assembler without a temporary file.
            Family::Gnu => &["-std=c++20", "-pipe"],
            // C++ exceptions are caught inside the library; standard conformance as GCC and
            // Clang have it; `__cplusplus` tells the truth; the sources are UTF-8.
            Family::Msvc => &[
                "/std:c++20",
                "/EHsc",
                "/permissive-",
                "/Zc:__cplusplus",
                "/utf-8",
                "/nologo",
            ],
        }
    }

    /// The arguments that compile `source` into `object`.
    pub fn compile_args(self, source: &str, object: &str) -> Vec<String> {
        match self {
            Family::Gnu => vec!["-c".into(), source.into(), "-o".into(), object.into()],
            Family::Msvc => vec!["/c".into(), source.into(), format!("/Fo{object}")],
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
