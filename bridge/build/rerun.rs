//! The environment that decides how the C++ core is built. Cargo reruns the build script only
//! for the variables it is told about, so every variable that the toolchain lookup may read
//! (`cc` on Windows; elsewhere `toolchain.rs`, which reads what `cc` reads) is listed here:
//! otherwise changing `CXX` or `CXXFLAGS` would keep linking objects made by the previous
//! compiler.

/// Variables that `cc` looks up in four spellings, the first one found winning:
/// `CXX_x86_64-unknown-linux-gnu`, `CXX_x86_64_unknown_linux_gnu`, `HOST_CXX` or `TARGET_CXX`,
/// and `CXX`.
const PER_TARGET: [&str; 5] = ["CXX", "CXXFLAGS", "AR", "ARFLAGS", "CXXSTDLIB"];

/// Variables read in one spelling: defaults switched off, a cross prefix, the compiler
/// wrapper taken from `RUSTC_WRAPPER`, Apple SDK and deployment targets, the Visual Studio
/// installation and developer prompt.
const PLAIN: [&str; 11] = [
    "CRATE_CC_NO_DEFAULTS",
    "CROSS_COMPILE",
    "RUSTC_WRAPPER",
    "SDKROOT",
    "MACOSX_DEPLOYMENT_TARGET",
    "IPHONEOS_DEPLOYMENT_TARGET",
    "VCINSTALLDIR",
    "VSINSTALLDIR",
    "INCLUDE",
    "VisualStudioVersion",
    "VSCMD_ARG_TGT_ARCH",
];

/// Every variable whose change must rerun the build script, for this target and host.
pub fn compiler_variables(target: &str, host: &str) -> Vec<String> {
    let mut names = Vec::new();
    for base in PER_TARGET {
        names.extend(spellings(target, host, base));
    }
    for name in PLAIN {
        names.push(name.to_string());
    }
    names
}

/// The environment as the toolchain reads it: a variable by name.
pub type Lookup<'a> = &'a dyn Fn(&str) -> Option<String>;

/// `BASE_<target>`, `BASE_<target with underscores>`, `HOST_BASE` (`TARGET_BASE` when
/// cross-compiling), `BASE`: the first that is set, as `cc` looks them up.
pub fn per_target(env: Lookup, target: &str, host: &str, base: &str) -> Option<String> {
    for name in spellings(target, host, base) {
        if let Some(value) = env(&name) {
            return Some(value);
        }
    }
    None
}

/// The names of `base` for `target`, in the order `cc` tries them.
fn spellings(target: &str, host: &str, base: &str) -> [String; 4] {
    let kind = if target == host { "HOST" } else { "TARGET" };
    [
        format!("{base}_{target}"),
        format!("{base}_{}", target.replace('-', "_")),
        format!("{kind}_{base}"),
        base.to_string(),
    ]
}

/// The user's CXXFLAGS for `target`, as words.
pub fn user_flags(env: Lookup, target: &str, host: &str) -> Vec<String> {
    let mut words = Vec::new();
    if let Some(flags) = per_target(env, target, host, "CXXFLAGS") {
        for word in flags.split_ascii_whitespace() {
            words.push(word.to_string());
        }
    }
    words
}
