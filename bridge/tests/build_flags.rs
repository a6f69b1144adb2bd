//! The build script's choices, checked without a compiler: flags per compiler family, the
//! toolchain it finds (against what `cc` finds), the environment that reruns it, how sources
//! are grouped into units, how the jobserver is named, and what a user reads when the
//! compiler fails.

#[allow(dead_code)]
#[path = "../build/chunks.rs"]
mod chunks;
#[path = "../build/family.rs"]
mod family;
#[allow(dead_code)]
#[path = "../build/jobserver.rs"]
mod jobserver;
#[path = "../build/report.rs"]
mod report;
#[path = "../build/rerun.rs"]
mod rerun;
#[allow(dead_code)]
#[path = "../build/toolchain.rs"]
mod toolchain;
// What Windows builds use; compiled and compared here, as `cc` also works on this host.
#[allow(dead_code)]
#[path = "../build/cc_toolchain.rs"]
mod cc_toolchain;

/// Held by the tests that set process variables for `cc`.
static ENVIRONMENT: std::sync::Mutex<()> = std::sync::Mutex::new(());

use family::{Family, Level};

#[test]
fn each_family_gets_options_it_understands() {
    // (family, its C++20 option, an option of the other family that it must not get)
    let cases = [
        (Family::Gnu, "-std=c++20", "/std:c++20"),
        (Family::Msvc, "/std:c++20", "-std=c++20"),
    ];
    for (family, standard, foreign) in cases {
        let flags = family.flags();
        assert!(flags.contains(&standard), "{family:?}: {flags:?}");
        assert!(!flags.contains(&foreign), "{family:?}: {flags:?}");
        let dash = family == Family::Gnu;
        assert!(
            flags.iter().all(|f| f.starts_with('-') == dash),
            "{family:?}: {flags:?}"
        );
    }
    // The core catches C++ exceptions, tests `__cplusplus`, relies on standard name lookup
    // and holds UTF-8 text.
    for flag in ["/EHsc", "/Zc:__cplusplus", "/permissive-", "/utf-8"] {
        assert!(Family::Msvc.flags().contains(&flag), "MSVC needs {flag}");
    }
    assert_eq!(Family::of(true), Family::Msvc);
    assert_eq!(Family::of(false), Family::Gnu);
}

#[test]
fn optimisation_levels_exist_in_each_family() {
    // `cc` passes GCC and Clang the level as `-O<level>`; MSVC knows only 1 and 2.
    let cases = [
        (Family::Gnu, Level::Full, "2"),
        (Family::Gnu, Level::Node, "g"),
        (Family::Gnu, Level::Light, "g"),
        (Family::Msvc, Level::Full, "2"),
        (Family::Msvc, Level::Node, "2"),
        (Family::Msvc, Level::Light, "1"),
    ];
    for (family, level, option) in cases {
        assert_eq!(family.opt_level(level), option, "{family:?} {level:?}");
    }
}

#[test]
fn compile_arguments_name_source_and_object_as_each_family_spells_them() {
    let cases = [
        (Family::Gnu, vec!["-c", "u.cpp", "-o", "u.o"], "o"),
        (Family::Msvc, vec!["/c", "u.cpp", "/Fou.obj"], "obj"),
    ];
    for (family, args, extension) in cases {
        let object = format!("u.{}", family.object_extension());
        assert_eq!(family.object_extension(), extension);
        assert_eq!(family.compile_args("u.cpp", &object), args, "{family:?}");
    }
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
    for flag in Family::Gnu.flags() {
        build.flag(flag);
    }
    let from_cc = words(&build.get_compiler().to_command());
    for (name, _) in vars {
        std::env::remove_var(name);
    }
    let ours = found(target, vars, include).compiler_words(Level::Full);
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
    toolchain::Toolchain::find(target, target, std::path::Path::new(include), &lookup)
}

fn words(command: &std::process::Command) -> Vec<String> {
    std::iter::once(command.get_program())
        .chain(command.get_args())
        .map(|word| word.to_string_lossy().into_owned())
        .collect()
}

#[test]
fn the_toolchain_through_cc_gives_every_level_the_same_command() {
    let _held = ENVIRONMENT.lock().unwrap_or_else(|e| e.into_inner());
    let target = "x86_64-unknown-linux-gnu";
    for name in rerun::compiler_variables(target, target) {
        std::env::remove_var(name);
    }
    let root = std::path::Path::new("/src/root");
    let through_cc = cc_toolchain::Toolchain::from_env(target, target, root);
    let ours = found(target, &[], "/src/root");
    assert_eq!(through_cc.family(), ours.family());
    for level in Level::ALL {
        assert_eq!(
            words(&through_cc.compiler(level)),
            ours.compiler_words(level),
            "{level:?}"
        );
    }
}

#[test]
fn the_compiler_and_its_flags_are_those_cc_finds() {
    // A compiler at a path with a space, which `CXX` may name as it stands.
    let dir = std::path::Path::new(env!("CARGO_TARGET_TMPDIR")).join("a compiler dir");
    std::fs::create_dir_all(&dir).unwrap();
    let spaced = dir.join("g++");
    std::fs::write(&spaced, "").unwrap();
    let spaced = spaced.to_string_lossy().into_owned();

    let linux = "x86_64-unknown-linux-gnu";
    let cases: Vec<(&str, Vec<(&str, &str)>)> = vec![
        (linux, vec![]),
        (linux, vec![("CXX", "clang++")]),
        (linux, vec![("CXX", " g++-12 ")]),
        (linux, vec![("CXX", "ccache g++ -Wno-unused")]),
        (linux, vec![("CXX", "ccache")]),
        (
            linux,
            vec![("CXX", "g++ -Wall"), ("RUSTC_WRAPPER", "/opt/bin/sccache")],
        ),
        (linux, vec![("RUSTC_WRAPPER", "/usr/bin/sccache")]),
        (linux, vec![("RUSTC_WRAPPER", "/usr/bin/other-wrapper")]),
        (linux, vec![("CXX", &spaced), ("RUSTC_WRAPPER", "sccache")]),
        (
            linux,
            vec![
                ("CXX_x86_64-unknown-linux-gnu", "g++-12"),
                ("CXX", "clang++"),
            ],
        ),
        (
            linux,
            vec![
                ("CXX_x86_64_unknown_linux_gnu", "g++-13"),
                ("HOST_CXX", "clang++"),
            ],
        ),
        (linux, vec![("HOST_CXX", "g++-11"), ("CXX", "clang++")]),
        (
            linux,
            vec![
                ("CXXFLAGS", "-march=native  -DX=1"),
                ("HOST_CXXFLAGS", "-O0"),
            ],
        ),
        (linux, vec![("CXXFLAGS", "-g")]),
        ("i686-unknown-linux-gnu", vec![]),
        ("aarch64-unknown-linux-gnu", vec![("CXX", "clang++-14")]),
        ("x86_64-apple-darwin", vec![]),
        ("aarch64-apple-darwin", vec![]),
        ("aarch64-apple-darwin", vec![("CXX", "clang++")]),
        ("x86_64-unknown-freebsd", vec![]),
        ("x86_64-unknown-illumos", vec![]),
        ("powerpc64le-unknown-linux-gnu", vec![]),
        ("armv7-unknown-linux-gnueabihf", vec![]),
        ("arm-unknown-linux-gnueabihf", vec![]),
        ("arm-unknown-linux-gnueabi", vec![]),
        ("riscv64gc-unknown-linux-gnu", vec![]),
        ("i686-unknown-linux-musl", vec![]),
        (
            "x86_64-unknown-linux-musl",
            vec![("CARGO_CFG_TARGET_FEATURE", "crt-static")],
        ),
    ];
    for (target, vars) in &cases {
        let (from_cc, ours) = both_commands(target, vars, "/src/root");
        assert_eq!(ours, from_cc, "{target} {vars:?}");
    }
}

#[test]
fn switching_off_the_defaults_keeps_the_optimisation_level() {
    let target = "x86_64-unknown-linux-gnu";
    let words = found(target, &[("CRATE_CC_NO_DEFAULTS", "1")], "/r").compiler_words(Level::Node);
    assert_eq!(words, ["c++", "-Og", "-I", "/r", "-std=c++20", "-pipe"]);
}

#[test]
fn the_archiver_and_the_standard_library_follow_target_and_environment() {
    let out = std::path::Path::new("/out");
    // (target, variables, the archive's tool, the library linked after the archive)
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
        let mut expected = vec![
            "cargo:rustc-link-lib=static=core".to_string(),
            "cargo:rustc-link-search=native=/out".to_string(),
        ];
        expected.extend(stdlib.map(|lib| format!("cargo:rustc-link-lib={lib}")));
        assert_eq!(found.link_lines(out, "core"), expected, "{target} {vars:?}");
    }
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
fn units_follow_the_jobs_and_stay_worth_their_headers() {
    let heavy = 10 * chunks::MIN_UNIT_WEIGHT;
    // (jobs, groups as (weight, sources), units per group)
    type Case = (usize, Vec<(u64, usize)>, Vec<usize>);
    let cases: [Case; 8] = [
        (1, vec![(heavy, 13), (heavy, 18)], vec![1, 1]),
        (2, vec![(heavy, 13), (heavy, 18)], vec![1, 1]),
        (4, vec![(3 * heavy, 13), (heavy, 18)], vec![3, 1]),
        // What rounding down leaves goes to the group with the heaviest units.
        (15, vec![(heavy, 13), (heavy, 18)], vec![8, 7]),
        (8, vec![(heavy, 13), (5 * heavy, 18)], vec![2, 6]),
        (8, vec![(heavy, 1), (5 * heavy, 18)], vec![1, 7]),
        // Light groups get no more units than their weight is worth, nor than their sources.
        (
            15,
            vec![(chunks::MIN_UNIT_WEIGHT * 2, 13), (heavy, 3)],
            vec![2, 3],
        ),
        (15, vec![(heavy, 4), (0, 0)], vec![4, 0]),
    ];
    for (jobs, groups, expected) in cases {
        assert_eq!(
            chunks::units_per_group(jobs, &groups),
            expected,
            "{jobs} jobs, {groups:?}"
        );
    }
}

#[test]
fn units_are_balanced_and_hold_every_source_once() {
    let weights = [50, 10, 40, 10, 30, 20, 20, 5];
    for units in 1..=weights.len() + 1 {
        let filled = chunks::fill_units(&weights, units);
        assert_eq!(filled.len(), units.min(weights.len()));
        let mut all: Vec<usize> = filled.concat();
        all.sort_unstable();
        assert_eq!(all, (0..weights.len()).collect::<Vec<_>>(), "{units} units");
        let load = |unit: &Vec<usize>| unit.iter().map(|&n| weights[n]).sum::<u64>();
        let loads: Vec<u64> = filled.iter().map(load).collect();
        assert!(
            loads.windows(2).all(|w| w[0] >= w[1]),
            "heaviest first: {loads:?}"
        );
        // No unit exceeds the ideal share by more than the heaviest single source.
        let shares = units.min(weights.len()) as u64;
        let ideal = (weights.iter().sum::<u64>() + shares - 1) / shares;
        assert!(loads[0] <= ideal + 50, "{units} units: {loads:?}");
        assert!(
            filled.iter().all(|u| u.windows(2).all(|w| w[0] < w[1])),
            "source order kept"
        );
    }
    assert_eq!(
        chunks::weight("int a; // ;\nconst T kTable[] = {1, 2, 3};"),
        3
    );
}

#[test]
fn planned_units_hold_every_source_once_and_end_together() {
    use chunks::Group;
    // Two levels as the build script weighs them with g++: the per-token sources, the others.
    let groups = [
        Group {
            opening: 1150,
            weights: vec![1739, 660, 177, 63],
        },
        Group {
            opening: 1380,
            weights: vec![
                1212, 1148, 870, 717, 616, 525, 500, 445, 408, 330, 281, 268, 246, 237, 204, 197,
                187, 148, 121, 108, 78, 72, 68, 67, 40, 38, 36, 27, 25, 5,
            ],
        },
    ];
    let total: u64 = groups.iter().flat_map(|g| &g.weights).sum();
    let heaviest = *groups.iter().flat_map(|g| &g.weights).max().unwrap();
    for jobs in 1..=16 {
        let units = chunks::plan(jobs, &groups);
        let mut seen: Vec<(usize, usize)> = units
            .iter()
            .flat_map(|(g, unit)| unit.iter().map(move |&n| (*g, n)))
            .collect();
        seen.sort_unstable();
        let every: Vec<(usize, usize)> = (0..groups.len())
            .flat_map(|g| (0..groups[g].weights.len()).map(move |n| (g, n)))
            .collect();
        assert_eq!(seen, every, "{jobs} jobs: {units:?}");
        assert!(units.windows(2).all(|w| w[0].0 <= w[1].0), "group order");
        assert!(units.iter().all(|(_, u)| u.windows(2).all(|w| w[0] < w[1])));
        assert!(
            units.len() <= jobs + 1,
            "{jobs} jobs: {} units",
            units.len()
        );
        // Within a source and a unit's own cost of the best the jobs could do.
        let ends = chunks::finish(jobs, &units, &groups);
        let bound = total / jobs as u64 + heaviest + 2 * 1380;
        assert!(
            ends <= bound,
            "{jobs} jobs: ends at {ends}, bound {bound}: {units:?}"
        );
    }
    // Two jobs: one takes the bulk of the heavier level, the other the rest of it and the
    // lighter level, where cutting each level evenly would leave one job idle for long. Each
    // lane ends within a small source's weight of half the work.
    let two = chunks::plan(2, &groups);
    assert_eq!(two.len(), 3, "{two:?}");
    let ends = chunks::finish(2, &two, &groups);
    let all = total + 1150 + 2 * 1380;
    assert!(ends <= all / 2 + 30, "{ends} of {all}: {two:?}");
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

#[test]
fn a_failure_names_the_command_its_status_its_first_lines_and_what_is_needed() {
    use report::Failure;
    let output: String = (1..=30).map(|n| format!("error line {n}\n")).collect();
    let failed = Failure::Failed {
        status: "exit status: 1".into(),
        output,
    };
    let text = report::message("\"c++\" \"-c\" \"unit.cpp\"", &failed, Some(false), 2);
    for part in [
        "\"c++\" \"-c\" \"unit.cpp\"",
        "exit status: 1",
        "error line 1\n",
        "error line 20\n",
        "(10 more lines)",
        "2 other compile units",
        "small C++20 test",
        "C++20 compiler",
        "GCC 12",
        "Clang 14",
        "CXX",
    ] {
        assert!(text.contains(part), "{part:?} missing from:\n{text}");
    }
    assert!(!text.contains("error line 21\n"), "{text}");

    let missing = Failure::NotStarted("No such file or directory (os error 2)".into());
    let text = report::message("\"c++\"", &missing, None, 0);
    assert!(
        text.contains("could not be started: No such file or directory"),
        "{text}"
    );
    assert!(!text.contains("other compile units") && !text.contains("small C++20 test"));

    let silent = Failure::Failed {
        status: "exit status: 1".into(),
        output: String::new(),
    };
    assert!(report::message("\"false\"", &silent, Some(false), 0).contains("printed nothing"));
}
