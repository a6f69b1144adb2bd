// Runs the demo programs as the user would and checks what they print and how they exit.

use std::process::Command;

fn run(program: &str) -> (Option<i32>, String, String) {
    let output = Command::new(program).output().expect("the program starts");
    let text = |bytes: Vec<u8>| String::from_utf8(bytes).expect("utf-8 output");
    (
        output.status.code(),
        text(output.stdout),
        text(output.stderr),
    )
}

#[test]
fn demo_prints_its_runtime_settings() {
    let (code, stdout, _) = run(env!("CARGO_BIN_EXE_demo"));
    assert_eq!(code, Some(0));
    assert_eq!(
        stdout,
        "Hello, vornix!\nruntime \"demo\": flavor MultiThread, 2 worker threads\n"
    );
}

#[test]
fn never_returning_main_exits_from_inside_the_runtime() {
    let (code, stdout, _) = run(env!("CARGO_BIN_EXE_never"));
    assert_eq!((code, stdout.as_str()), (Some(3), "leaving with 3\n"));
}

#[test]
fn main_returning_err_fails_the_program() {
    let (code, stdout, stderr) = run(env!("CARGO_BIN_EXE_failing"));
    assert_eq!((code, stdout.as_str()), (Some(1), ""));
    assert!(stderr.contains("\"failed in MultiThread\""), "{stderr}");
}
