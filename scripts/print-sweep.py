#!/usr/bin/env python3
"""Maintainer check of vornix-expand's printer on real code: copies Rust sources (by default the
crates Debian installs under /usr/share/cargo/registry) into BUILD_DIR/print-sweep, puts
`#[vornix::test]` or `#[vornix::main]` before every function that starts a line, and runs
print-sweep over the copies. Failures name the original file; its annotated copy stays for a
closer look. Every annotated function that the tool's file mode expands is checked, in `impl`
and `trait` blocks and bodies too, and so is the whole text of file mode and the cleaned pattern
of every `match` arm; the annotations left as written (inside macro calls and `macro_rules!`)
are counted, and `--left` lists where each stands.

    scripts/print-sweep.py [--left] BUILD_DIR [SOURCE_DIR...]
"""
import pathlib
import re
import shutil
import subprocess
import sys

FN = re.compile(r'^([ \t]*)((?:pub(?:\([^)\n]*\))?\s+)?(?:default\s+)?(?:const\s+)?(?:async\s+)?'
                r'(?:unsafe\s+)?(?:extern\s+(?:"[^"\n]*"\s+)?)?fn\s)', re.M)


def in_proc_macro_crate(source, root):
    # Other crates' procedural macros are not ours to read, not even as test data.
    for parent in source.parents:
        manifest = parent / 'Cargo.toml'
        if manifest.is_file():
            text = manifest.read_text(encoding='utf-8', errors='replace')
            return re.search(r'^\s*proc[-_]macro\s*=\s*true', text, re.M) is not None
        if parent == root:
            return False
    return False


def annotate(match, seen=[0]):
    # Alternately `test` and `main`: both wrap the body, with different signatures and errors.
    seen[0] += 1
    name = 'test' if seen[0] % 2 else 'main'
    return f'{match[1]}#[vornix::{name}]\n{match[1]}{match[2]}'


def main():
    args = sys.argv[1:]
    left = args[:1] == ['--left']
    if left:
        args = args[1:]
    build = pathlib.Path(args[0])
    roots = [pathlib.Path(p) for p in args[1:]] or [pathlib.Path('/usr/share/cargo/registry')]
    out = build / 'print-sweep'
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    sources = {}
    functions = 0
    for root in roots:
        for source in sorted(root.rglob('*.rs')):
            if in_proc_macro_crate(source, root):
                continue
            try:
                text = source.read_text(encoding='utf-8')
            except (UnicodeDecodeError, OSError):
                continue
            annotated, count = FN.subn(annotate, text)
            if count == 0:
                continue
            functions += count
            copy = out / f'{len(sources)}.rs'
            copy.write_text(annotated, encoding='utf-8')
            sources[str(copy)] = str(source)
    flags = ['--left'] if left else []
    result = subprocess.run([str(build / 'tools' / 'print-sweep'), *flags, *sources],
                            capture_output=True, text=True)
    for line in result.stdout.splitlines():
        copy, _, rest = line.partition(':')
        print(f'{sources[copy]} ({copy}):{rest}' if copy in sources else line)
    print(f'{functions} functions annotated in {len(sources)} files')
    sys.stderr.write(result.stderr)
    return result.returncode


if __name__ == '__main__':
    sys.exit(main())
