//! Tokens the lexer could join or split: lifetimes, characters, raw strings, prefixes,
//! macro fragments, attributes and doc comments.
#[vornix::test]
/// The doc comment stays one.
#[doc = "/ but this one cannot print as `////`"]
#[doc = "two\nlines"]
async fn lexical<'a>(x: &'a str) -> &'static str {
    'outer: loop { break 'outer; }
    let c = 'a'; let d = b'x'; m!('a 'b' 'c);
    r#"raw"#; br"bytes"; c"c"; r#type; m!(r #x); m!(b "x");
    macro_rules! m { ($x:expr, $($y:tt)*) => { $crate::f($x) $(+ $y)* }; }
    #![allow(unused)]
    a / / b; a / *b; - -1;
}
