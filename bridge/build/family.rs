//! The compiler flags that differ between compiler families. `cc` finds the compiler and gives
//! it the target's flags; what it leaves to the caller is chosen here, by family, so that GCC,
//! Clang (Apple's too) and MSVC each get options they understand.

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
pub enum Speed {
    /// Code that runs for every token of a macro call: fully optimised.
    PerToken,
    /// Code that runs a few times per call on a handful of tokens: optimised where it costs
    /// little compile time.
    PerCall,
}

impl Family {
    pub fn of(msvc_like: bool) -> Family {
        if msvc_like {
            Family::Msvc
        } else {
            Family::Gnu
        }
    }

    /// The level for `cc::Build::opt_level_str`, which turns it into the family's option (and
    /// puts it before CXXFLAGS, so a user's own level still wins). MSVC has no level between
    /// its size and speed optimisations; its `/O1` is the cheaper one to compile.
    pub fn opt_level(self, speed: Speed) -> &'static str {
        match (self, speed) {
            (_, Speed::PerToken) => "2",
            (Family::Gnu, Speed::PerCall) => "g",
            (Family::Msvc, Speed::PerCall) => "1",
        }
    }

    /// Options every source is compiled with, besides those of `cc`.
    pub fn flags(self) -> &'static [&'static str] {
        match self {
            // `-pipe` hands the assembly to the assembler without a temporary file.
            Family::Gnu => &["-std=c++20", "-pipe"],
            // C++ exceptions are caught inside the library; `__cplusplus` tells the truth; the
            // sources are UTF-8.
            Family::Msvc => &["/std:c++20", "/EHsc", "/Zc:__cplusplus", "/utf-8", "/nologo"],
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
