//! The build script's choices, checked without a C++ compiler: flags per compiler family, the
//! toolchain it finds (against what `cc` finds), the environment that reruns it, the units
//! read from the source list, the jobserver it accepts, how compiles are run and checked, and
//! what a user reads when the build fails.

#[path = "../build/compile.rs"]
mod compile;
#[allow(dead_code)]
#[path = "../build/compiler.rs"]
mod compiler;
#[allow(dead_code)]
#[path = "../build/family.rs"]
mod family;
#[allow(dead_code)]
#[path = "../build/jobserver.rs"]
mod jobserver;
#[allow(dead_code)]
#[path = "../build/link.rs"]
mod link;
#[path = "../build/report.rs"]
mod report;
#[path = "../build/rerun.rs"]
mod rerun;
#[allow(dead_code)]
#[path = "../build/toolchain.rs"]
mod toolchain;
#[path = "../build/units.rs"]
mod units;
// What Windows builds use; compiled and compared here, as `cc` also works on this host.
#[allow(dead_code)]
#[path = "../build/cc_toolchain.rs"]
mod cc_toolchain;

use compile::{Failure, Job};
use family::Family;
use std::path::{Path, PathBuf};
use std::process::Command;

/// Held by the tests that set process variables for `cc`.
static ENVIRONMENT: std::sync::Mutex<()> = std::sync::Mutex::new(());

/// A directory of its own for a test, empty.
fn scratch(name: &str) -> PathBuf {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join(name);
    let _ = std::fs::remove_dir_all(&dir);
    std::fs::create_dir_all(&dir).unwrap();
    dir
}

#[test]
fn each_family_gets_options_it_understands() {
    // (family, its C++20 option, an option of the other family that it must not get)
    let cases = [
        (Family::Gnu, "-std=c++20", "/std:c++20"),
        (Family::Msvc, "/std:c++20", "-std=c++20"),
    ];
    for (family, standard, foreign) in cases {
        let flags = family.flags("/out");
        assert!(flags.iter().any(|f| f == standard), "{family:?}: {flags:?}");
        assert!(!flags.iter().any(|f| f == foreign), "{family:?}: {flags:?}");
        let dash = family == Family::Gnu;
        assert!(
            flags.iter().all(|f| f.starts_with('-') == dash),
            "{family:?}: {flags:?}"
        );
    }
    // The units' directory is mapped away, so that debug information asked for in CXXFLAGS
    // does not differ between target directories.
    assert!(Family::Gnu
        .flags("/t/out")
        .contains(&"-ffile-prefix-map=/t/out=.".to_string()));
    // The core catches C++ exceptions, tests `__cplusplus`, relies on standard name lookup
    // and holds UTF-8 text.
    let msvc = Family::Msvc.flags("/out");
    for flag in ["/EHsc", "/Zc:__cplusplus", "/permissive-", "/utf-8"] {
        assert!(msvc.iter().any(|f| f == flag), "MSVC needs {flag}");
    }
    assert_eq!(Family::of(true), Family::Msvc);
    assert_eq!(Family::of(false), Family::Gnu);
}

#[test]
fn levels_and_file_arguments_are_spelled_per_family() {
    // MSVC has no debugging level and leaves `g` unoptimised: its cheapest optimising level.
    let levels = [
        (Family::Gnu, "g", "g"),
        (Family::Gnu, "2", "2"),
        (Family::Gnu, "s", "s"),
        (Family::Msvc, "g", "1"),
        (Family::Msvc, "2", "2"),
    ];
    for (family, level, option) in levels {
        assert_eq!(family.opt_level(level), option, "{family:?} {level}");
    }
    let files = [
        (Family::Gnu, vec!["-c", "u.cpp", "-o", "u.o"], "o"),
        (Family::Msvc, vec!["/c", "u.cpp", "/Fou.obj"], "obj"),
    ];
    for (family, args, extension) in files {
        let object = format!("u.{}", family.object_extension());
        assert_eq!(family.object_extension(), extension);
        let mut all = family.compile_args("u.cpp");
        all.extend(family.output_args(&object));
        assert_eq!(all, args, "{family:?}");
    }
    // The link check: the archive before the runtime that it needs.
    assert_eq!(
        Family::Gnu.link_args("p.o", "/o/libc.a", Some("stdc++"), "p"),
        ["p.o", "/o/libc.a", "-lstdc++", "-o", "p"]
    );
    assert_eq!(
        Family::Gnu.link_args("p.o", "/o/libc.a", None, "p"),
        ["p.o", "/o/libc.a", "-o", "p"]
    );
    assert_eq!(
        Family::Msvc.link_args("p.obj", "c.lib", None, "p.exe"),
        ["p.obj", "/Fep.exe", "/link", "c.lib"]
    );
}

/// The compiler command that `cc` makes for `target` (as the host) in the environment `vars`,
/// with the build script's options, and the one the build script makes itself.
fn both_commands(target: &str, vars: &[(&str, &str)], include: &str) -> (Vec<String>, Vec<String>) {
    let _held = ENVIRONMENT.lock().unwrap_or_else(|e| e.into_inner());
    let every = rerun::compiler_variables(target, target);
    for name in &every {
        std::env::remove_var(name);
    }
    for (name, value) in vars {
        std::env::set_var(name, value);
    }
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .include(include)
        .warnings(false)
        .debug(false)
        .cargo_metadata(false)
        .target(target)
        .host(target)
        .opt_level_str("2");
    for flag in Family::Gnu.flags("/out") {
        build.flag(&flag);
    }
    let from_cc = words(&build.get_compiler().to_command());
    for (name, _) in vars {
        std::env::remove_var(name);
    }
    let ours = found(target, vars, include).compiler_words("2", true);
    (from_cc, ours)
}

/// The toolchain that the build script finds for `target` (as the host) in the environment
/// `vars` alone.
fn found(target: &str, vars: &[(&str, &str)], include: &str) -> toolchain::Toolchain {
    let lookup = |name: &str| {
        vars.iter()
            .find(|(n, _)| *n == name)
            .map(|(_, value)| value.to_string())
    };
    let extra = Family::Gnu.flags("/out");
    toolchain::Toolchain::find(target, target, Path::new(include), &extra, &lookup)
}

fn words(command: &Command) -> Vec<String> {
    std::iter::once(command.get_program())
        .chain(command.get_args())
        .map(|word| word.to_string_lossy().into_owned())
        .collect()
}

#[test]
fn the_toolchain_through_cc_matches_ours_with_and_without_the_users_flags() {
    let _held = ENVIRONMENT.lock().unwrap_or_else(|e| e.into_inner());
    let target = "x86_64-unknown-linux-gnu";
    for name in rerun::compiler_variables(target, target) {
        std::env::remove_var(name);
    }
    std::env::set_var("CXXFLAGS", "-fno-exceptions  -DX=1");
    let root = Path::new("/src/root");
    let through_cc = cc_toolchain::Toolchain::from_env(target, target, root, "/out");
    std::env::remove_var("CXXFLAGS");
    let ours = found(
        target,
        &[("CXXFLAGS", "-fno-exceptions  -DX=1")],
        "/src/root",
    );
    assert_eq!(through_cc.family(), ours.family());
    assert_eq!(through_cc.user_flags(), "-fno-exceptions -DX=1");
    assert_eq!(ours.user_flags(), "-fno-exceptions -DX=1");
    for level in ["2", "g"] {
        let with = words(&through_cc.compiler(level));
        assert_eq!(with, ours.compiler_words(level, true), "{level}");
        assert!(with.iter().any(|w| w == "-fno-exceptions"), "{with:?}");
        let without = words(&through_cc.compiler_without_user_flags(level));
        assert_eq!(without, ours.compiler_words(level, false), "{level}");
        assert!(!without
            .iter()
            .any(|w| w == "-fno-exceptions" || w == "-DX=1"));
    }
    assert_eq!(through_cc.compiler_path(), ours.compiler_path());
    assert_eq!(through_cc.stdlib(), ours.stdlib());
}

#[test]
fn the_compiler_and_its_flags_are_those_cc_finds() {
    // A compiler at a path with a space, which `CXX` may name as it stands.
    let dir = scratch("a compiler dir");
    let spaced = dir.join("g++");
    std::fs::write(&spaced, "").unwrap();
    let spaced = spaced.to_string_lossy().into_owned();

    let linux = "x86_64-unknown-linux-gnu";
    // (target, variables, the compiler that messages name: never the wrapper)
    type Case<'a> = (&'a str, Vec<(&'a str, &'a str)>, &'a str);
    let cases: Vec<Case> = vec![
        (linux, vec![], "c++"),
        (linux, vec![("CXX", "clang++")], "clang++"),
        (linux, vec![("CXX", " g++-12 ")], "g++-12"),
        (linux, vec![("CXX", "ccache g++ -Wno-unused")], "g++"),
        (linux, vec![("CXX", "ccache")], "ccache"),
        (
            linux,
            vec![("CXX", "g++ -Wall"), ("RUSTC_WRAPPER", "/opt/bin/sccache")],
            "g++",
        ),
        (linux, vec![("RUSTC_WRAPPER", "/usr/bin/sccache")], "c++"),
        (
            linux,
            vec![("RUSTC_WRAPPER", "/usr/bin/other-wrapper")],
            "c++",
        ),
        (
            linux,
            vec![("CXX", &spaced), ("RUSTC_WRAPPER", "sccache")],
            &spaced,
        ),
        (
            linux,
            vec![
                ("CXX_x86_64-unknown-linux-gnu", "g++-12"),
                ("CXX", "clang++"),
            ],
            "g++-12",
        ),
        (
            linux,
            vec![
                ("CXX_x86_64_unknown_linux_gnu", "g++-13"),
                ("HOST_CXX", "clang++"),
            ],
            "g++-13",
        ),
        (
            linux,
            vec![("HOST_CXX", "g++-11"), ("CXX", "clang++")],
            "g++-11",
        ),
        (
            linux,
            vec![
                ("CXXFLAGS", "-march=native  -DX=1"),
                ("HOST_CXXFLAGS", "-O0"),
            ],
            "c++",
        ),
        (linux, vec![("CXXFLAGS", "-g")], "c++"),
        (
            "aarch64-unknown-linux-gnu",
            vec![("CXX", "clang++-14")],
            "clang++-14",
        ),
        ("x86_64-apple-darwin", vec![], "c++"),
        ("aarch64-apple-darwin", vec![], "c++"),
        ("aarch64-apple-darwin", vec![("CXX", "clang++")], "clang++"),
        ("x86_64-unknown-freebsd", vec![], "c++"),
        ("x86_64-unknown-illumos", vec![], "g++"),
        ("powerpc64le-unknown-linux-gnu", vec![], "c++"),
        ("aarch64-unknown-linux-gnu", vec![], "c++"),
        (
            "x86_64-unknown-linux-musl",
            vec![("CARGO_CFG_TARGET_FEATURE", "crt-static")],
            "c++",
        ),
    ];
    for (target, vars, compiler) in &cases {
        let (from_cc, ours) = both_commands(target, vars, "/src/root");
        assert_eq!(ours, from_cc, "{target} {vars:?}");
        assert_eq!(
            found(target, vars, "/r").compiler_path(),
            *compiler,
            "{target} {vars:?}"
        );
    }
}

#[test]
fn switching_off_the_defaults_keeps_the_optimisation_level() {
    let target = "x86_64-unknown-linux-gnu";
    let words = found(target, &[("CRATE_CC_NO_DEFAULTS", "1")], "/r").compiler_words("g", true);
    assert_eq!(
        words,
        [
            "c++",
            "-Og",
            "-I",
            "/r",
            "-std=c++20",
            "-pipe",
            "-ffile-prefix-map=/out=."
        ]
    );
}

#[test]
fn the_archiver_and_the_runtime_follow_target_and_environment() {
    // (target, variables, the archive's tool, the runtime linked after the archive)
    type Vars = Vec<(&'static str, &'static str)>;
    let cases: Vec<(&str, Vars, &str, Option<&str>)> = vec![
        ("x86_64-unknown-linux-gnu", vec![], "ar", Some("stdc++")),
        (
            "x86_64-unknown-linux-gnu",
            vec![("AR", "llvm-ar")],
            "llvm-ar",
            Some("stdc++"),
        ),
        (
            "x86_64-unknown-linux-gnu",
            vec![("HOST_AR", "gcc-ar"), ("AR", "x")],
            "gcc-ar",
            Some("stdc++"),
        ),
        (
            "x86_64-unknown-linux-gnu",
            vec![("CXXSTDLIB", "c++")],
            "ar",
            Some("c++"),
        ),
        (
            "x86_64-unknown-linux-gnu",
            vec![
                ("CXXSTDLIB_x86_64_unknown_linux_gnu", "c++"),
                ("CXXSTDLIB", "x"),
            ],
            "ar",
            Some("c++"),
        ),
        (
            "x86_64-unknown-linux-gnu",
            vec![("CXXSTDLIB", "")],
            "ar",
            None,
        ),
        ("aarch64-apple-darwin", vec![], "ar", Some("c++")),
        ("x86_64-unknown-freebsd", vec![], "ar", Some("c++")),
        ("x86_64-unknown-openbsd", vec![], "ar", Some("c++")),
        ("aarch64-linux-android", vec![], "ar", Some("c++_shared")),
        ("x86_64-unknown-illumos", vec![], "gar", Some("stdc++")),
    ];
    for (target, vars, archiver, stdlib) in cases {
        let found = found(target, &vars, "/r");
        assert_eq!(found.archiver(), archiver, "{target} {vars:?}");
        assert_eq!(found.stdlib(), stdlib, "{target} {vars:?}");
    }
    // Windows, where `cc` finds the toolchain: MSVC links its runtime by itself, MinGW is GNU.
    assert_eq!(link::stdlib("x86_64-pc-windows-msvc", None), None);
    assert_eq!(
        link::stdlib("x86_64-pc-windows-gnu", None).as_deref(),
        Some("stdc++")
    );
    assert_eq!(
        link::cargo_lines("/out", "core", Some("c++")),
        [
            "cargo:rustc-link-lib=static=core",
            "cargo:rustc-link-search=native=/out",
            "cargo:rustc-link-lib=c++"
        ]
    );
    assert_eq!(link::cargo_lines("/out", "core", None).len(), 2);
}

#[test]
fn every_spelling_of_the_compiler_variables_reruns_the_script() {
    let native = rerun::compiler_variables("x86_64-unknown-linux-gnu", "x86_64-unknown-linux-gnu");
    for name in [
        "CXX",
        "CXX_x86_64-unknown-linux-gnu",
        "CXX_x86_64_unknown_linux_gnu",
        "HOST_CXX",
        "CXXFLAGS",
        "HOST_CXXFLAGS",
        "CXXFLAGS_x86_64_unknown_linux_gnu",
        "AR",
        "ARFLAGS",
        "CXXSTDLIB",
        "CRATE_CC_NO_DEFAULTS",
    ] {
        assert!(native.iter().any(|n| n == name), "{name} missing");
    }
    assert!(!native.iter().any(|n| n.starts_with("TARGET_")));
    let cross = rerun::compiler_variables("aarch64-apple-darwin", "x86_64-unknown-linux-gnu");
    for name in [
        "TARGET_CXX",
        "CXX_aarch64-apple-darwin",
        "CXX_aarch64_apple_darwin",
        "SDKROOT",
    ] {
        assert!(cross.iter().any(|n| n == name), "{name} missing");
    }
}

#[test]
fn units_are_read_from_the_list_in_its_order() {
    let list = "# comment\n\n[unit tokens 2]\nsyntax/a.cpp\n  src/b.cpp  \n\n\
                [unit rest-1 g]\n# inside\nsrc/c.cpp\n";
    let parsed = units::parse(list).unwrap();
    assert_eq!(
        parsed,
        [
            units::Unit {
                name: "tokens",
                level: "2",
                sources: vec!["syntax/a.cpp", "src/b.cpp"],
            },
            units::Unit {
                name: "rest-1",
                level: "g",
                sources: vec!["src/c.cpp"],
            },
        ]
    );
    assert_eq!(
        units::text("C:\\pkg", &["a.cpp", "src/b.cpp"]),
        "// Generated by the vornix-macros build script.\n\
         #include \"C:/pkg/a.cpp\"\n#include \"C:/pkg/src/b.cpp\"\n"
    );
}

#[test]
fn a_malformed_list_is_refused_with_the_line_at_fault() {
    // (list, what the error must say)
    let cases = [
        ("a.cpp\n[unit u g]\nb.cpp\n", "line 1: `a.cpp` comes before"),
        ("[unit u fast]\na.cpp\n", "line 1: unit `u`: level `fast`"),
        (
            "[unit u g]\na.cpp\n[unit v 2]\na.cpp\n",
            "line 4: `a.cpp` is listed twice",
        ),
        (
            "[unit u g]\na.cpp\n[unit u 2]\nb.cpp\n",
            "line 3: unit `u` is named twice",
        ),
        (
            "[unit u g]\n[unit v 2]\nb.cpp\n",
            "line 2: unit `u` has no sources",
        ),
        ("[unit u g]\na.cpp\n[unit v 2]\n", "unit `v` has no sources"),
        ("[unit u g\na.cpp\n", "line 1: `[unit u g` is not closed"),
        ("[unit u]\na.cpp\n", "line 1: expected `[unit NAME LEVEL]`"),
        (
            "[group u g]\na.cpp\n",
            "line 1: expected `[unit NAME LEVEL]`",
        ),
        ("[unit a/b g]\na.cpp\n", "line 1: unit name `a/b`"),
        ("# only a comment\n", "no `[unit NAME LEVEL]` line"),
    ];
    for (list, expected) in cases {
        let error = units::parse(list).unwrap_err();
        assert!(error.contains(expected), "{list:?}: {error}");
    }
}

#[test]
fn the_source_list_holds_every_core_source_once() {
    let root = Path::new(env!("CARGO_MANIFEST_DIR"));
    let list = std::fs::read_to_string(root.join("core-sources.txt")).unwrap();
    let parsed = units::parse(&list).unwrap();
    let mut listed: Vec<String> = parsed
        .iter()
        .flat_map(|unit| unit.sources.iter().map(|s| s.to_string()))
        .collect();
    listed.sort();
    // Every C++ source of the core's directories, but the stream's debug forms, which only
    // the tests and the tool use.
    let mut on_disk = Vec::new();
    let mut pending = vec![root.join("src"), root.join("syntax")];
    while let Some(dir) = pending.pop() {
        for entry in std::fs::read_dir(&dir).unwrap() {
            let path = entry.unwrap().path();
            if path.is_dir() {
                pending.push(path);
            } else if path.extension().is_some_and(|e| e == "cpp") {
                let relative = path.strip_prefix(root).unwrap().to_string_lossy();
                on_disk.push(relative.replace('\\', "/"));
            }
        }
    }
    on_disk.retain(|source| source != "syntax/token_debug.cpp");
    on_disk.sort();
    assert_eq!(listed, on_disk);
}

#[test]
fn jobserver_auth_is_read_from_make_flags() {
    use jobserver::Auth;
    let cases = [
        (
            "-j --jobserver-fds=3,4 --jobserver-auth=3,4",
            Some(Auth::Pipe(3, 4)),
        ),
        (
            "-j --jobserver-auth=fifo:/tmp/jobs",
            Some(Auth::Fifo("/tmp/jobs")),
        ),
        (
            "--jobserver-auth=5,6 --jobserver-auth=7,8",
            Some(Auth::Pipe(7, 8)),
        ),
        ("--jobserver-auth=-1,-1", None),
        ("--jobserver-auth=cargo-semaphore", None),
        ("-j4", None),
    ];
    for (flags, expected) in cases {
        assert_eq!(
            jobserver::auth(flags).and_then(jobserver::parse_auth),
            expected,
            "{flags}"
        );
    }
}

/// A named FIFO at `path`.
#[cfg(unix)]
fn fifo(path: &Path) {
    let made = Command::new("mkfifo").arg(path).status().unwrap();
    assert!(made.success());
}

#[cfg(unix)]
#[test]
fn the_jobserver_is_used_only_when_it_is_a_pipe() {
    use jobserver::{open, Auth};
    use std::os::unix::io::AsRawFd;
    let dir = scratch("jobserver-checks");
    // A regular file named as the FIFO is neither used nor changed.
    let file = dir.join("not-a-fifo");
    std::fs::write(&file, "precious").unwrap();
    let error = open(Auth::Fifo(file.to_str().unwrap())).err().unwrap();
    assert!(error.contains("is not a FIFO"), "{error}");
    assert_eq!(std::fs::read_to_string(&file).unwrap(), "precious");
    assert!(open(Auth::Fifo(dir.join("missing").to_str().unwrap())).is_err());

    // Descriptors: never the standard streams, never one descriptor for both ends, never
    // files that are not pipes, never the ends of two different pipes.
    let regular = std::fs::File::open(&file).unwrap();
    let other = std::fs::File::open(&file).unwrap();
    let (one, two) = (dir.join("one"), dir.join("two"));
    fifo(&one);
    fifo(&two);
    let rw = |path: &Path| {
        std::fs::OpenOptions::new()
            .read(true)
            .write(true)
            .open(path)
            .unwrap()
    };
    let (one_read, one_write, two_end) = (rw(&one), rw(&one), rw(&two));
    let refused = [
        (1, 1, "not the two ends"),
        (0, 1, "not the two ends"),
        (one_read.as_raw_fd(), 1, "not the two ends"),
        (
            one_read.as_raw_fd(),
            one_read.as_raw_fd(),
            "not the two ends",
        ),
        (regular.as_raw_fd(), other.as_raw_fd(), "is not a pipe"),
        (one_read.as_raw_fd(), two_end.as_raw_fd(), "different pipes"),
    ];
    for (read, write, expected) in refused {
        let error = open(Auth::Pipe(read, write)).err().unwrap();
        assert!(error.contains(expected), "{read},{write}: {error}");
    }
    assert_eq!(std::fs::read_to_string(&file).unwrap(), "precious");

    // The two ends of one pipe, and a FIFO by name, pass tokens.
    let by_fds = open(Auth::Pipe(one_read.as_raw_fd(), one_write.as_raw_fd())).unwrap();
    by_fds.give(b'x');
    assert_eq!(by_fds.take(), Some(b'x'));
    let by_name = open(Auth::Fifo(two.to_str().unwrap())).unwrap();
    by_name.give(b'y');
    assert_eq!(by_name.take(), Some(b'y'));
}

/// A job whose "compiler" is the shell script `script`, which gets `-o OBJECT` as `$1 $2`.
fn shell_job(dir: &Path, name: &str, script: &str) -> Job {
    let mut command = Command::new("sh");
    command.args(["-c", script, "sh"]);
    Job {
        command,
        object: dir.join(format!("{name}.o")),
        family: Family::Gnu,
    }
}

#[cfg(unix)]
#[test]
fn a_compile_counts_only_when_it_wrote_its_object() {
    use jobserver::Limit;
    let dir = scratch("compile-checks");
    // (script, what the run must end as)
    let cases = [
        ("printf object > \"$2\"", "ok"),
        ("exit 0", "no object"),
        (": > \"$2\"", "no object"),
        (
            "printf half > \"$2\"; echo 'u.cpp:1: error: x' >&2; exit 1",
            "failed",
        ),
        ("kill -9 $$", "failed"),
    ];
    for (n, (script, expected)) in cases.iter().enumerate() {
        let name = format!("case{n}");
        // An object left by an earlier run must never survive a run that did not write one.
        std::fs::write(dir.join(format!("{name}.o")), "stale").unwrap();
        let failures = compile::run_all(vec![shell_job(&dir, &name, script)], Limit::Own(1));
        let object = std::fs::read_to_string(dir.join(format!("{name}.o")));
        let found = match failures.first().map(|(_, failure)| failure) {
            None => {
                assert_eq!(object.as_deref().ok(), Some("object"), "{script}");
                "ok"
            }
            Some(Failure::NoObject { .. }) => "no object",
            Some(Failure::Failed { output, .. }) => {
                assert!(!script.contains("error") || output.contains("u.cpp:1: error: x"));
                "failed"
            }
            Some(Failure::NotStarted(_)) => "not started",
        };
        assert_eq!(found, *expected, "{script}");
        if found != "ok" {
            assert!(object.is_err(), "{script}: an object remains");
        }
    }
    let leftovers: Vec<_> = std::fs::read_dir(&dir)
        .unwrap()
        .map(|entry| entry.unwrap().file_name().to_string_lossy().into_owned())
        .filter(|name| name.contains("partial"))
        .collect();
    assert!(leftovers.is_empty(), "{leftovers:?}");

    let missing = Job {
        command: Command::new(dir.join("no-such-compiler")),
        object: dir.join("missing.o"),
        family: Family::Gnu,
    };
    let failures = compile::run_all(vec![missing], Limit::Own(1));
    assert!(matches!(failures[..], [(0, Failure::NotStarted(_))]));
}

#[cfg(unix)]
#[test]
fn compiles_run_on_the_scripts_own_job_and_leave_the_tokens_as_they_were() {
    use jobserver::{open, Auth, Limit};
    let dir = scratch("compile-tokens");
    // (tokens in the pipe before the build)
    for tokens in [0usize, 1, 3] {
        let path = dir.join(format!("jobs{tokens}"));
        fifo(&path);
        // Held open throughout, as cargo holds its jobserver: a FIFO that nobody has open
        // drops what it holds.
        let check = open(Auth::Fifo(path.to_str().unwrap())).unwrap();
        for _ in 0..tokens {
            check.give(b'|');
        }
        let server = open(Auth::Fifo(path.to_str().unwrap())).unwrap();
        let jobs: Vec<Job> = (0..4)
            .map(|n| shell_job(&dir, &format!("t{tokens}-{n}"), "printf x > \"$2\""))
            .collect();
        let failures = compile::run_all(jobs, Limit::Shared(server));
        assert!(failures.is_empty(), "{failures:?}");
        for n in 0..4 {
            assert!(dir.join(format!("t{tokens}-{n}.o")).is_file());
        }
        // Whatever was taken went back: the bytes before a marker are the tokens left.
        check.give(b'#');
        let mut left = 0;
        while check.take() != Some(b'#') {
            left += 1;
        }
        assert_eq!(left, tokens, "{tokens} tokens before the build");
    }
}

#[test]
fn a_failed_compile_names_compiler_command_output_and_cause() {
    let compiler = compiler::Compiler {
        path: "/usr/bin/g++-12".into(),
        version: "g++ (Debian 12.2.0-14) 12.2.0".into(),
    };
    let output: String = (1..=30).map(|n| format!("error line {n}\n")).collect();
    let failed = Failure::Failed {
        status: "exit status: 1".into(),
        output,
    };
    let silent = Failure::Failed {
        status: "exit status: 1".into(),
        output: String::new(),
    };
    let no_object = Failure::NoObject {
        file: "/out/core/unit-a.o.7.partial".into(),
        output: String::new(),
    };
    let not_started = Failure::NotStarted("No such file or directory (os error 2)".into());
    use report::Standard;
    let flags = Standard::BrokenByFlags("-fno-exceptions".into());
    // (failure, what the C++20 program found, other units failed, parts, parts never shown)
    type Case<'a> = (
        &'a Failure,
        Option<Standard>,
        usize,
        Vec<&'a str>,
        Vec<&'a str>,
    );
    let cases: Vec<Case> = vec![
        (
            &failed,
            Some(Standard::Rejected),
            2,
            vec![
                "error line 1\n",
                "error line 20\n",
                "(10 more lines)",
                "2 other compile units",
                "too old",
                "GCC 12",
                "CXX=",
            ],
            vec!["error line 21\n", "CXXFLAGS (`"],
        ),
        (
            &failed,
            Some(flags.clone()),
            0,
            vec!["(`-fno-exceptions`) cause this", "without them"],
            vec!["too old", "other compile units", "CXX="],
        ),
        (
            &failed,
            Some(Standard::Accepted),
            0,
            vec!["builds a small C++20 program, but not this crate's code"],
            vec!["too old", "CXXFLAGS (`"],
        ),
        (
            &silent,
            Some(Standard::Rejected),
            0,
            vec!["it printed nothing"],
            vec![],
        ),
        (
            &no_object,
            None,
            0,
            vec![
                "ended successfully but wrote no object",
                "unit-a.o.7.partial",
                "CXX=",
            ],
            vec!["too old", "small C++20"],
        ),
        (
            &not_started,
            None,
            0,
            vec!["could not be started: No such file", "CXX="],
            vec!["too old", "small C++20"],
        ),
    ];
    for (failure, standard, others, parts, absent) in cases {
        let text = report::compile_failed(
            &compiler,
            "\"g++-12\" \"-c\" \"unit.cpp\"",
            failure,
            standard.as_ref(),
            others,
        );
        let common = [
            "compiler: /usr/bin/g++-12 (g++ (Debian 12.2.0-14) 12.2.0)",
            "command: \"g++-12\" \"-c\" \"unit.cpp\"",
        ];
        for part in common.iter().chain(&parts) {
            assert!(text.contains(part), "{part:?} missing from:\n{text}");
        }
        for part in absent {
            assert!(!text.contains(part), "{part:?} in:\n{text}");
        }
    }
}

#[test]
fn a_failed_link_names_the_missing_symbols() {
    // (linker output, the symbols it names)
    let cases = [
        (
            "/usr/bin/ld: libvornix_core.a(unit-a.o): in function `f':\n\
             unit-a.cpp:(.text+0x1): undefined reference to \
             `std::__cxx11::basic_string<char32_t>::_M_construct(unsigned long, char32_t)'\n\
             /usr/bin/ld: unit-b.cpp:(.text+0x9): undefined reference to \
             `std::__cxx11::basic_string<char32_t>::_M_construct(unsigned long, char32_t)'\n\
             /usr/bin/ld: x.o: undefined reference to `vornix_macros_free'\n\
             collect2: error: ld returned 1 exit status\n",
            vec![
                "std::__cxx11::basic_string<char32_t>::_M_construct(unsigned long, char32_t)",
                "vornix_macros_free",
            ],
        ),
        (
            "ld.lld: error: undefined symbol: operator delete(void*)\n\
             >>> referenced by unit-a.cpp\n",
            vec!["operator delete(void*)"],
        ),
        (
            "Undefined symbols for architecture arm64:\n\
             \x20 \"std::__1::foo()\", referenced from:\n\
             \x20     f() in libvornix_core.a(unit-a.o)\n\
             ld: symbol(s) not found for architecture arm64\n",
            vec!["std::__1::foo()"],
        ),
        (
            "unit-a.obj : error LNK2019: unresolved external symbol __imp_foo referenced in \
             function main\n",
            vec!["__imp_foo"],
        ),
        ("collect2: error: ld returned 1 exit status\n", vec![]),
    ];
    for (output, expected) in cases {
        assert_eq!(report::undefined_symbols(output), expected, "{output}");
    }
    let compiler = compiler::Compiler {
        path: "/usr/bin/clang++-13".into(),
        version: "Debian clang version 13.0.1-11".into(),
    };
    let symbols = vec!["std::basic_string<char32_t>::_M_construct".to_string()];
    let text = report::link_failed(
        &compiler,
        "\"clang++-13\" \"link-check.o\"",
        Some("stdc++"),
        "exit status: 1",
        "ld: lots of text",
        &symbols,
    );
    for part in [
        "does not link with `-lstdc++`",
        "compiler: /usr/bin/clang++-13 (Debian clang version 13.0.1-11)",
        "command: \"clang++-13\" \"link-check.o\"",
        "undefined symbols:\n    std::basic_string<char32_t>::_M_construct\n",
        "CXXSTDLIB",
    ] {
        assert!(text.contains(part), "{part:?} missing from:\n{text}");
    }
    // Without symbols it could name, the linker's own lines are shown.
    let text = report::link_failed(&compiler, "c", None, "exit status: 1", "ld: odd", &[]);
    assert!(
        text.contains("no C++ runtime") && text.contains("    ld: odd\n"),
        "{text}"
    );
}
