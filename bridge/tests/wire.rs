//! The bridge's conversion code outside the compiler, on `proc_macro2`'s own token types:
//! every token rebuilt from its records by the core's roundtrip entry, and hand-written output
//! records, well formed or not. (These types carry no real spans; the C++ tests check span
//! handles, and the passthrough tests spans through the compiler.)

use proc_macro2 as pm;

#[allow(dead_code)]
#[path = "../abi.rs"]
mod abi;
#[path = "../wire.rs"]
mod wire;

use pm::{Delimiter, Group, Literal, Punct, Spacing, TokenStream, TokenTree};

// The build script's link directives reach only the library; tests name the archive
// themselves (it is found on the search path that the build script gives every target).
#[link(name = "vornix_core", kind = "static")]
#[link(name = "stdc++")]
extern "C" {
    fn vornix_macros_roundtrip(
        input: *const u8,
        input_len: usize,
        out: *mut abi::VornixBuffer,
    ) -> i32;
}

fn parse(source: &str) -> TokenStream {
    source.parse().unwrap_or_else(|e| panic!("{source}: {e}"))
}

/// Every token through the core and back, rebuilt from its records.
fn roundtrip(stream: TokenStream) -> TokenStream {
    let mut input = wire::Input::default();
    input.encode(stream);
    let mut out = abi::CoreBuffer::new();
    // SAFETY: the input outlives the call; `out` owns what the core hands over.
    let status =
        unsafe { vornix_macros_roundtrip(input.bytes.as_ptr(), input.bytes.len(), &mut out.0) };
    assert_eq!(
        status,
        abi::STATUS_OUTPUT,
        "{}",
        String::from_utf8_lossy(out.bytes())
    );
    input.decode(out.bytes()).unwrap_or_else(|e| panic!("{e}"))
}

// The debug form shows every tree's kind, text, spacing and delimiter.
fn dump(stream: &TokenStream) -> String {
    format!("{stream:?}")
}

#[test]
fn every_token_is_rebuilt_as_it_was() {
    let cases = [
        "",
        "a r#type r#match _ self Self crate super",
        ":: -> => ..= <<= >>= != && || # $ ? @ ~ ^ % ,;",
        "'a 'static 'r#async",
        r####"1 1u8 0xFF_i64 0o7 0b1 1.5 1e10 1.5e-3f32 2.0f64 'x' '\n' '\u{1F600}' b'a' b'\''"####,
        r####""s" "a \"quoted\" text\n" r"raw" r#"with "quotes""# r##"a"#b"## b"bytes\xff" br"raw" c"c" cr"c""####,
        "() [] {} (a, [b, {c; d}], (e))",
        "#[doc = \" A doc comment.\"] pub(crate) async fn f<T: Clone>(x: &mut T) -> Option<T> { None }",
        "größe ü \"ü\"",
    ];
    for source in cases {
        let stream = parse(source);
        assert_eq!(dump(&roundtrip(stream.clone())), dump(&stream), "{source}");
    }
}

#[test]
fn groups_without_delimiters_are_rebuilt() {
    let inner: TokenStream = parse("1 + 2");
    let stream: TokenStream = [
        TokenTree::Group(Group::new(Delimiter::None, inner)),
        TokenTree::Punct(Punct::new('*', Spacing::Alone)),
        TokenTree::Literal(Literal::u8_suffixed(2)),
    ]
    .into_iter()
    .collect();
    assert_eq!(dump(&roundtrip(stream.clone())), dump(&stream));
}

#[test]
fn deep_nesting_needs_no_call_depth() {
    let mut stream = parse("x");
    for _ in 0..2_000 {
        stream = TokenTree::Group(Group::new(Delimiter::Bracket, stream)).into();
    }
    let back = roundtrip(stream);
    // Walked down again without recursion. (Deeper nesting is checked on the C++ side and
    // through the compiler: proc_macro2's streams cost time quadratic in the depth to drop
    // while the bridge's tables share their levels.)
    let mut depth = 0;
    let mut level = back;
    while let Some(TokenTree::Group(g)) = level.clone().into_iter().next() {
        assert_eq!(g.delimiter(), Delimiter::Bracket);
        level = g.stream();
        depth += 1;
    }
    assert_eq!(depth, 2_000);
    assert_eq!(level.to_string(), "x");
}

/// Output records by hand, against the trees, spans and contents of `a (b c)` then `d`.
fn decode(records: &[u8]) -> Result<String, String> {
    let mut input = wire::Input::default();
    input.encode(parse("a (b c)"));
    input.encode(parse("d"));
    input.decode(records).map(|s| s.to_string())
}

fn text(s: &str) -> Vec<u8> {
    let mut bytes = (s.len() as u32).to_le_bytes().to_vec();
    bytes.extend(s.as_bytes());
    bytes
}

fn span(resolution: u32, position: u32) -> Vec<u8> {
    [resolution.to_le_bytes(), position.to_le_bytes()].concat()
}

#[test]
fn hand_written_output_records() {
    const END: u8 = 0;
    const OPEN: u8 = 1;
    const CLOSE: u8 = 2;
    const IDENT: u8 = 3;
    const PUNCT: u8 = 4;
    const LITERAL: u8 = 5;
    const STRING: u8 = 6;
    const TREE: u8 = 7;
    const CONTENT: u8 = 8;
    let call_site = span(0, 0);
    let cases: Vec<(&str, Vec<u8>, Result<&str, &str>)> = vec![
        ("empty", vec![END], Ok("")),
        (
            "string value quoted by the token type",
            [&[STRING][..], &call_site, &text("say \"hi\"\n"), &[END]].concat(),
            Ok("\"say \\\"hi\\\"\\n\""),
        ),
        (
            "trees and contents by handle, spans by handle pair",
            [
                &[TREE][..],
                &3u32.to_le_bytes(),
                &[CONTENT],
                &2u32.to_le_bytes(),
                &[OPEN, 1],
                &span(2, 5),
                &[CONTENT],
                &1u32.to_le_bytes(),
                &[CLOSE, IDENT, 1],
                &span(1, 0),
                &text("fn"),
                &[PUNCT, b'-', 1],
                &span(0, 4),
                &[PUNCT, b'>', 0],
                &span(4, 4),
                &[LITERAL],
                &span(6, 6),
                &text("1u8"),
                &[END],
            ]
            .concat(),
            Ok("c d { b c } r#fn -> 1u8"),
        ),
        ("no End", vec![TREE, 0, 0, 0, 0], Err("truncated")),
        ("bytes after End", vec![END, END], Err("bytes after End")),
        ("unknown tag", vec![9, END], Err("unknown record tag 9")),
        (
            "close without open",
            vec![CLOSE, END],
            Err("GroupClose without a group"),
        ),
        (
            "open at End",
            [&[OPEN, 0][..], &call_site, &[END]].concat(),
            Err("End inside"),
        ),
        (
            "bad delimiter",
            [&[OPEN, 4][..], &call_site].concat(),
            Err("bad delimiter"),
        ),
        (
            "tree out of range",
            [&[TREE][..], &6u32.to_le_bytes(), &[END]].concat(),
            Err("tree handle"),
        ),
        (
            "content out of range",
            [&[CONTENT][..], &4u32.to_le_bytes(), &[END]].concat(),
            Err("content handle"),
        ),
        (
            "span out of range",
            [&[LITERAL][..], &span(9, 9), &text("1"), &[END]].concat(),
            Err("span handle 9"),
        ),
        (
            "bad punctuation character",
            [&[PUNCT, b'a', 0][..], &call_site, &[END]].concat(),
            Err("bad punctuation character"),
        ),
        (
            "bad spacing",
            [&[PUNCT, b'+', 2][..], &call_site, &[END]].concat(),
            Err("bad spacing"),
        ),
        (
            "bad raw flag",
            [&[IDENT, 2][..], &call_site, &text("a"), &[END]].concat(),
            Err("bad raw flag"),
        ),
        (
            "bad literal",
            [&[LITERAL][..], &call_site, &text("1 2"), &[END]].concat(),
            Err("bad literal"),
        ),
        (
            "text not UTF-8",
            [&[STRING][..], &call_site, &[1, 0, 0, 0, 0xff], &[END]].concat(),
            Err("not UTF-8"),
        ),
        (
            "text past the end",
            [&[STRING][..], &call_site, &[9, 0, 0, 0, b'a']].concat(),
            Err("truncated"),
        ),
    ];
    for (name, records, expected) in cases {
        match (decode(&records), expected) {
            (Ok(got), Ok(want)) => assert_eq!(got, want, "{name}"),
            (Err(got), Err(want)) => assert!(got.contains(want), "{name}: {got}"),
            (got, want) => panic!("{name}: got {got:?}, want {want:?}"),
        }
    }
}
