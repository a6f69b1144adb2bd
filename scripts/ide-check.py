#!/usr/bin/env python3
"""The checks of scripts/ide-check.sh, which installs what this needs and passes its paths.

Writes a workspace of the demo, the stand-in runtime (depending on this repository's macros) and
a crate of common mistakes, runs `rust-analyzer diagnostics` on it and then talks to the
analyzer as an editor does, over the language server protocol, to ask for completions inside
an annotated function's body. Prints what it saw and exits non-zero on any unmet expectation.
"""

import argparse
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time
import tomllib
from pathlib import Path

# One program per mistake: its source, where the analyzer must put its one diagnostic (line,
# first and last column, 0-based, as the analyzer counts them) and a part of the message.
MISTAKES = [
    ("not_async", "#[vornix::main]\nfn main() {}\n",
     (1, 0, 2), "the `async` keyword is missing"),
    ("with_arguments", "#[vornix::main]\nasync fn main(_argc: i32) {}\n",
     (1, 9, 13), "the main function cannot accept arguments"),
    ("unknown_flavor", '#[vornix::main(flavor = "single")]\nasync fn main() {}\n',
     (0, 24, 32), "No such runtime flavor `single`"),
    ("paused_multi_thread",
     '#[vornix::main(flavor = "multi_thread", start_paused = true)]\nasync fn main() {}\n',
     (0, 55, 59), "The `start_paused` option requires the `current_thread` runtime flavor"),
    ("typo_in_body",
     '#[vornix::main]\nasync fn main() {\n    let total = 1;\n    println!("{}", totl);\n}\n',
     (3, 19, 23), "no such value in this scope"),
]

# A correct program, on disk; the editor's buffer replaces its marked line by each probe's text
# and asks for completions at the end of it. Each probe names an item that must be offered.
COMPLETION_FILE = "completion"
COMPLETION_SOURCE = """#[vornix::main(flavor = "current_thread")]
async fn main() {
    let greeting = String::from("hello");
    println!("{}", greeting.len()); // probe
}
"""
COMPLETION_PROBES = [
    ("a method of a local", "    greeting.", "len"),
    ("a local by its prefix", "    let copy = gree", "greeting"),
    ("the runtime's API", "    vornix::runtime::", "current"),
]

DIAGNOSTIC = re.compile(
    r"at crate (?P<crate>\S+), file (?P<file>\S+): (?P<severity>\w+) (?P<code>.*?) "
    r"from LineCol \{ line: (?P<line>\d+), col: (?P<start>\d+) \} "
    r"to LineCol \{ line: (?P<end_line>\d+), col: (?P<end>\d+) \}: (?P<message>.*)")

failures = []


def check(ok, what):
    print(("  ok    " if ok else "  FAIL  ") + what)
    if not ok:
        failures.append(what)


# --- The standard library and the crates, offline ---------------------------------------------

def analysable_library(library, dest):
    """The standard library's sources as the analyzer can load them offline.

    The analyzer reads the library's layout with `cargo metadata`, which resolves every
    dependency of its workspace; its crates.io dependencies are vendored beside it, but those of
    its tests and build scripts are not, and the vendored versions are not Debian's. The copy
    (symbolic links but for the manifests) keeps the library's code and drops those sections,
    which analysis does not use, and its lock file.
    """
    shutil.copytree(library, dest, symlinks=True, copy_function=os.symlink)
    (dest / "Cargo.lock").unlink()
    unused = re.compile(r"(?m)^\[(?:target\.[^\]]*\.)?(?:dev|build)-dependencies(?:\.[^\]]*)?\]\n"
                        r"(?:(?!\[)[^\n]*\n)*")
    for manifest in dest.rglob("Cargo.toml"):
        if "vendor" in manifest.relative_to(dest).parts:
            continue
        text = manifest.read_text()
        parsed = tomllib.loads(text)
        sections = [parsed] + list(parsed.get("target", {}).values())
        kept = {name for s in sections for name in s.get("dependencies", {})}
        dropped = {name for s in sections for kind in ("dev-dependencies", "build-dependencies")
                   for name in s.get(kind, {})} - kept
        trimmed = unused.sub("", text)
        for name in dropped:
            # Features that turn on a dropped dependency lose that entry.
            trimmed = re.sub(r'"(?:dep:)?%s\??(?:/[^"]*)?",?\s*' % re.escape(name), "", trimmed)
        if manifest.parent == dest:
            # The test crates are members only to be tested.
            trimmed = re.sub(r"members = \[[^\]]*\]", 'members = ["std", "sysroot"]', trimmed,
                             count=1)
        if trimmed != text:
            manifest.unlink()
            manifest.write_text(trimmed)


def cargo_home(dest, sources):
    """A cargo home whose registry is Debian's crates and the library's vendored ones."""
    crates = dest / "crates"
    crates.mkdir(parents=True)
    for source in sources:
        for crate in sorted(Path(source).iterdir()):
            if not (crates / crate.name).exists():
                (crates / crate.name).symlink_to(crate)
    (dest / "config.toml").write_text(
        '[source.crates-io]\nreplace-with = "local"\n\n'
        f'[source.local]\ndirectory = "{crates}"\n\n[net]\noffline = true\n')


def write_workspace(root, dest):
    dest.mkdir()
    (dest / "Cargo.toml").write_text(
        '[workspace]\nmembers = ["demo", "mistakes", "vornix"]\nresolver = "2"\n')
    shutil.copytree(root / "testing/demo", dest / "demo")
    shutil.copytree(root / "testing/vornix", dest / "vornix")
    manifest = dest / "vornix/Cargo.toml"
    text = manifest.read_text()
    pointed = text.replace('vornix-macros = { path = "../.." }',
                           f'vornix-macros = {{ path = "{root}" }}')
    if pointed == text:
        sys.exit("ide-check: testing/vornix/Cargo.toml no longer names vornix-macros as ../..")
    manifest.write_text(pointed)
    bin_dir = dest / "mistakes/src/bin"
    bin_dir.mkdir(parents=True)
    (dest / "mistakes/Cargo.toml").write_text(
        '[package]\nname = "mistakes"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        '[dependencies]\nvornix = { path = "../vornix" }\n')
    (dest / "mistakes/src/lib.rs").write_text("//! Each program under src/bin holds one mistake.\n")
    for name, source, _, _ in MISTAKES:
        (bin_dir / f"{name}.rs").write_text(source)
    (bin_dir / f"{COMPLETION_FILE}.rs").write_text(COMPLETION_SOURCE)


# --- Diagnostics ------------------------------------------------------------------------------

def diagnostics(args, workspace, env):
    started = time.monotonic()
    run = subprocess.run([args.analyzer, "diagnostics", str(workspace), "--proc-macro-srv",
                          args.proc_macro_srv], env=env, capture_output=True, text=True)
    seconds = time.monotonic() - started
    # Progress lines end in carriage returns; each diagnostic starts with "at crate".
    output = run.stdout.replace("\r", "\n")
    found = [m.groupdict() for m in map(DIAGNOSTIC.search, output.splitlines()) if m]
    unique = {tuple(sorted(d.items())): d for d in found}.values()
    print(f"rust-analyzer diagnostics: {len(unique)} diagnostics in {seconds:.1f} s")
    check("diagnostic scan complete" in output, "the scan ran to its end")
    for d in sorted(unique, key=lambda d: (d["file"], int(d["line"]))):
        path = Path(d["file"])
        shown = path.relative_to(workspace) if path.is_relative_to(workspace) else path
        print(f"    {shown}:{int(d['line']) + 1}:"
              f"{int(d['start']) + 1} {d['severity']} {d['code']}: {d['message']}")
    everything = output + run.stderr
    check(not re.search(r"unresolved-proc-macro|proc.macro.*(not|fail|error)", everything,
                        re.IGNORECASE), "every macro expanded (no unresolved or failed proc macro)")
    serious = [d for d in unique if d["severity"] in ("Error", "Warning")]
    for part in ("demo", "vornix"):
        stray = [d for d in serious if Path(d["file"]).is_relative_to(workspace / part)]
        check(not stray, f"no error or warning in {part}")
    for name, _, (line, start, end), message in MISTAKES:
        here = [d for d in serious if Path(d["file"]) == workspace / f"mistakes/src/bin/{name}.rs"]
        place = [(int(d["line"]), int(d["start"]), int(d["end"])) for d in here]
        check(len(here) == 1 and place[0] == (line, start, end) and message in here[0]["message"],
              f"{name}: one diagnostic at {line + 1}:{start + 1}-{end + 1} saying '{message}'"
              + ("" if len(here) == 1 else f" (found {len(here)})"))
    completion = workspace / f"mistakes/src/bin/{COMPLETION_FILE}.rs"
    check(not [d for d in serious if Path(d["file"]) == completion],
          f"no diagnostic in the correct program {COMPLETION_FILE}.rs")


# --- Completion, over the language server protocol --------------------------------------------

class Server:
    """Just enough of an editor: requests, answers to the server's own requests, a deadline."""

    def __init__(self, command, env, log):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=log)
        self.messages = queue.Queue()
        self.next_id = 0
        self.quiescent = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        stream = self.process.stdout
        while True:
            length = None
            while (line := stream.readline()) not in (b"\r\n", b""):
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":")[1])
            if length is None:
                self.messages.put(None)
                return
            self.messages.put(json.loads(stream.read(length)))

    def send(self, message):
        body = json.dumps({"jsonrpc": "2.0", **message}).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def notify(self, method, params):
        self.send({"method": method, "params": params})

    def _next(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise queue.Empty
        message = self.messages.get(timeout=remaining)
        if message is None:
            raise RuntimeError("the server closed its output")
        if "method" in message and "id" in message:
            items = message.get("params", {}).get("items", [])
            reply = [None] * len(items) if message["method"] == "workspace/configuration" else None
            self.send({"id": message["id"], "result": reply})
        elif message.get("method") == "experimental/serverStatus":
            self.quiescent = message["params"].get("quiescent", False)
        return message

    def request(self, method, params, timeout=60):
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params})
        deadline = time.monotonic() + timeout
        while True:
            message = self._next(deadline)
            if message.get("id") == self.next_id and "method" not in message:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result")

    def wait_until_quiescent(self, timeout):
        deadline = time.monotonic() + timeout
        while not self.quiescent:
            self._next(deadline)


def completions(args, workspace, env, log):
    path = workspace / f"mistakes/src/bin/{COMPLETION_FILE}.rs"
    uri = path.as_uri()
    server = Server([args.analyzer], env, log)
    try:
        started = time.monotonic()
        server.request("initialize", {
            "processId": os.getpid(),
            "rootUri": workspace.as_uri(),
            "capabilities": {"experimental": {"serverStatusNotification": True},
                             "textDocument": {"completion": {"completionItem": {}}}},
            "initializationOptions": {"procMacro": {"enable": True, "server": args.proc_macro_srv},
                                      "checkOnSave": False},
        })
        server.notify("initialized", {})
        server.wait_until_quiescent(300)
        print(f"language server: workspace loaded in {time.monotonic() - started:.1f} s")
        lines = COMPLETION_SOURCE.splitlines()
        probe_line = next(i for i, line in enumerate(lines) if line.endswith("// probe"))
        version = 1
        server.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "rust", "version": version, "text": COMPLETION_SOURCE}})
        for what, text, wanted in COMPLETION_PROBES:
            edited = "\n".join(lines[:probe_line] + [text] + lines[probe_line + 1:]) + "\n"
            version += 1
            server.notify("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"text": edited}]})
            labels = []
            # The first answers after an edit can come before the analysis has caught up.
            for _ in range(20):
                result = server.request("textDocument/completion", {
                    "textDocument": {"uri": uri},
                    "position": {"line": probe_line, "character": len(text)}})
                items = result.get("items", []) if isinstance(result, dict) else (result or [])
                labels = [re.split(r"[(<\s]", item["label"], maxsplit=1)[0] for item in items]
                if wanted in labels:
                    break
                time.sleep(0.5)
            check(wanted in labels, f"completion of {what} offers `{wanted}` "
                  f"({len(labels)} items: {', '.join(labels[:6])}{', ...' if len(labels) > 6 else ''})")
        server.request("shutdown", None)
        server.notify("exit", None)
        server.process.wait(timeout=30)
    finally:
        # A failed check must not leave the server running after the script.
        if server.process.poll() is None:
            server.process.kill()


def main():
    parser = argparse.ArgumentParser()
    for name in ("root", "work", "analyzer", "library", "proc-macro-srv"):
        parser.add_argument(f"--{name}", required=True)
    args = parser.parse_args()
    root, work, library = Path(args.root), Path(args.work), Path(args.library)
    analysable_library(library, work / "library")
    cargo_home(work / "cargo-home", ["/usr/share/cargo/registry", library / "vendor"])
    workspace = work / "workspace"
    write_workspace(root, workspace)
    env = dict(os.environ, CARGO_HOME=str(work / "cargo-home"),
               RUST_SRC_PATH=str(work / "library"), CARGO_TARGET_DIR=str(work / "target"))
    version = subprocess.run([args.analyzer, "--version"], capture_output=True, text=True)
    print(f"{version.stdout.strip()}, with {Path(args.proc_macro_srv).name} of "
          f"{subprocess.run(['rustc', '--version'], capture_output=True, text=True).stdout.strip()}")
    diagnostics(args, workspace, env)
    with open(work / "server.log", "w") as log:
        try:
            completions(args, workspace, env, log)
        except (RuntimeError, queue.Empty) as error:
            check(False, f"the language server answered ({error!r})")
            log.flush()
            print("".join((work / "server.log").read_text().splitlines(True)[-20:]))
    if failures:
        print(f"ide-check: {len(failures)} expectation(s) not met", file=sys.stderr)
        sys.exit(1)
    print("ide-check: the macros expand in rust-analyzer, and every expectation was met")


if __name__ == "__main__":
    main()
