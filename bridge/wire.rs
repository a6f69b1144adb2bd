//! Token streams to and from the byte format of src/wire.h.
//!
//! Written against the token model's names as imported by the including crate as `pm`: the
//! compiler's own `proc_macro` here, `proc_macro2` in the tests, which run this code outside
//! the compiler.

use super::pm::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

// Record tags, as in src/wire.h.
const IN_STREAM_END: u8 = 0;
const IN_GROUP_OPEN: u8 = 1;
const IN_GROUP_CLOSE: u8 = 2;
const IN_IDENT: u8 = 3;
const IN_PUNCT: u8 = 4;
const IN_LITERAL: u8 = 5;

const OUT_END: u8 = 0;
const OUT_GROUP_OPEN: u8 = 1;
const OUT_GROUP_CLOSE: u8 = 2;
const OUT_IDENT: u8 = 3;
const OUT_PUNCT: u8 = 4;
const OUT_LITERAL: u8 = 5;
const OUT_STRING_LITERAL: u8 = 6;
const OUT_INPUT_TREE: u8 = 7;
const OUT_INPUT_CONTENT: u8 = 8;

/// One call's input: the bytes for the core, and the compiler's trees, spans and streams that
/// those bytes name by position.
///
/// This code runs inside the compiler in whatever profile the user builds proc-macro crates
/// with, unoptimised by default, where every helper call, iterator adapter and `?` is a real
/// call. The loops over tokens therefore read bytes by plain indexing, check each record's
/// length once, and call the token model only to make or take apart tokens.
#[derive(Default)]
pub struct Input {
    /// The records for the core.
    pub bytes: Vec<u8>,
    /// Every tree in pre-order; a handle is an index.
    trees: Vec<TokenTree>,
    /// Every span; handle `h` is `spans[h - 1]`, handle 0 the call site.
    spans: Vec<Span>,
    /// Every input stream and every group's inside, in the order in which they start. Unlike
    /// a tree taken out of a stream, the compiler's own streams keep what the compiler knows
    /// beyond the token model (the precedence of groups without delimiters).
    contents: Vec<Content>,
}

/// Where the compiler's stream of one content is: an input stream is kept as it came, a
/// group's inside is asked of the group (in `trees`) only when it is passed back, which saves
/// a copy of every group's stream handle for the contents that the output never names.
enum Content {
    Stream(TokenStream),
    GroupInside(usize),
}

/// The stream of one group being rebuilt: runs of rebuilt trees and whole input contents,
/// joined once at the end so that the cost stays linear.
#[derive(Default)]
struct Pieces {
    streams: Vec<TokenStream>,
    trees: Vec<TokenTree>,
}

impl Pieces {
    fn push_stream(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            self.streams.push(self.trees.drain(..).collect());
        }
        self.streams.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.streams.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            self.streams.push(self.trees.into_iter().collect());
        }
        if self.streams.len() == 1 {
            return self.streams.pop().unwrap_or_default();
        }
        self.streams.into_iter().collect()
    }
}

/// The little-endian u32 at `bytes[at..at + 4]`, which the caller has bounds-checked.
macro_rules! le_u32 {
    ($bytes:expr, $at:expr) => {{
        let (b, at) = ($bytes, $at);
        b[at] as u32 | (b[at + 1] as u32) << 8 | (b[at + 2] as u32) << 16 | (b[at + 3] as u32) << 24
    }};
}

/// The span of the handle pair at `bytes[at..at + 8]` (bounds-checked by the caller), or a
/// return with the error.
macro_rules! span_at {
    ($spans:expr, $bytes:expr, $at:expr) => {{
        let (r, p) = (le_u32!($bytes, $at), le_u32!($bytes, $at + 4));
        match $spans.get(r, p) {
            Some(span) => span,
            None => return Err($spans.error(r, p)),
        }
    }};
}

/// Record sizes up to and including their fixed fields (for Ident and the literals, the text's
/// length; the text follows).
const OUT_GROUP_OPEN_SIZE: usize = 1 + 1 + 8;
const OUT_IDENT_SIZE: usize = 1 + 1 + 8 + 4;
const OUT_PUNCT_SIZE: usize = 1 + 1 + 1 + 8;
const OUT_LITERAL_SIZE: usize = 1 + 8 + 4;
const OUT_HANDLE_SIZE: usize = 1 + 4;

impl Input {
    /// Appends one stream's records; groups are walked with an explicit stack of iterators.
    pub fn encode(&mut self, stream: TokenStream) {
        self.contents.push(Content::Stream(stream.clone()));
        let mut stack = vec![stream.into_iter()];
        while let Some(level) = stack.last_mut() {
            let Some(tree) = level.next() else {
                stack.pop();
                self.bytes.push(if stack.is_empty() {
                    IN_STREAM_END
                } else {
                    IN_GROUP_CLOSE
                });
                continue;
            };
            match &tree {
                TokenTree::Group(group) => {
                    let delimiter = match group.delimiter() {
                        Delimiter::Parenthesis => 0,
                        Delimiter::Brace => 1,
                        Delimiter::Bracket => 2,
                        Delimiter::None => 3,
                    };
                    self.bytes.extend_from_slice(&[IN_GROUP_OPEN, delimiter]);
                    self.spans.push(group.span());
                    self.spans.push(group.span_open());
                    self.spans.push(group.span_close());
                    self.contents.push(Content::GroupInside(self.trees.len()));
                    stack.push(group.stream().into_iter());
                }
                TokenTree::Ident(ident) => {
                    let text = ident.to_string();
                    let b = text.as_bytes();
                    let raw = b.len() > 2 && b[0] == b'r' && b[1] == b'#';
                    self.bytes.extend_from_slice(&[IN_IDENT, raw as u8]);
                    self.text(if raw { &b[2..] } else { b });
                    self.spans.push(ident.span());
                }
                TokenTree::Punct(punct) => {
                    let spacing = match punct.spacing() {
                        Spacing::Alone => 0,
                        Spacing::Joint => 1,
                    };
                    // Punctuation characters are ASCII.
                    self.bytes
                        .extend_from_slice(&[IN_PUNCT, punct.as_char() as u8, spacing]);
                    self.spans.push(punct.span());
                }
                TokenTree::Literal(literal) => {
                    self.bytes.push(IN_LITERAL);
                    self.text(literal.to_string().as_bytes());
                    self.spans.push(literal.span());
                }
            }
            self.trees.push(tree);
        }
    }

    fn text(&mut self, text: &[u8]) {
        assert!(text.len() <= u32::MAX as usize, "no token is 4 GiB long");
        self.bytes
            .extend_from_slice(&(text.len() as u32).to_le_bytes());
        self.bytes.extend_from_slice(text);
    }

    /// Builds the output stream; groups are built bottom-up on an explicit stack.
    pub fn decode(&self, bytes: &[u8]) -> Result<TokenStream, String> {
        struct OpenGroup {
            delimiter: Delimiter,
            span: Span,
            outer: Pieces,
        }
        let mut spans = SpanTable::new(&self.spans);
        let trees: &[TokenTree] = &self.trees;
        let len = bytes.len();
        let mut pos = 0;
        let mut open: Vec<OpenGroup> = Vec::new();
        let mut pieces = Pieces::default();
        loop {
            if pos >= len {
                return Err(truncated(pos));
            }
            let tag = bytes[pos];
            let size = match tag {
                OUT_END | OUT_GROUP_CLOSE => 1,
                OUT_GROUP_OPEN => OUT_GROUP_OPEN_SIZE,
                OUT_IDENT => OUT_IDENT_SIZE,
                OUT_PUNCT => OUT_PUNCT_SIZE,
                OUT_LITERAL | OUT_STRING_LITERAL => OUT_LITERAL_SIZE,
                OUT_INPUT_TREE | OUT_INPUT_CONTENT => OUT_HANDLE_SIZE,
                t => return Err(format!("unknown record tag {t}")),
            };
            if len - pos < size {
                return Err(truncated(pos));
            }
            match tag {
                OUT_END => {
                    pos += 1;
                    break;
                }
                OUT_GROUP_OPEN => {
                    let delimiter = match bytes[pos + 1] {
                        0 => Delimiter::Parenthesis,
                        1 => Delimiter::Brace,
                        2 => Delimiter::Bracket,
                        3 => Delimiter::None,
                        d => return Err(format!("bad delimiter {d}")),
                    };
                    let span = span_at!(spans, bytes, pos + 2);
                    open.push(OpenGroup {
                        delimiter,
                        span,
                        outer: std::mem::take(&mut pieces),
                    });
                }
                OUT_GROUP_CLOSE => {
                    let group = open.pop().ok_or("GroupClose without a group")?;
                    let inside = std::mem::replace(&mut pieces, group.outer);
                    let mut built = Group::new(group.delimiter, inside.finish());
                    built.set_span(group.span);
                    pieces.trees.push(TokenTree::Group(built));
                }
                OUT_IDENT => {
                    let raw = bytes[pos + 1];
                    let span = span_at!(spans, bytes, pos + 2);
                    let name = text_at(bytes, pos + OUT_IDENT_SIZE - 4)?;
                    pieces.trees.push(TokenTree::Ident(match raw {
                        0 => Ident::new(name, span),
                        1 => Ident::new_raw(name, span),
                        r => return Err(format!("bad raw flag {r}")),
                    }));
                    pos += name.len();
                }
                OUT_PUNCT => {
                    let ch = bytes[pos + 1];
                    let spacing = match bytes[pos + 2] {
                        0 => Spacing::Alone,
                        1 => Spacing::Joint,
                        s => return Err(format!("bad spacing {s}")),
                    };
                    let span = span_at!(spans, bytes, pos + 3);
                    // What `Punct::new` accepts.
                    if !matches!(
                        ch,
                        b'=' | b'<'
                            | b'>'
                            | b'!'
                            | b'~'
                            | b'+'
                            | b'-'
                            | b'*'
                            | b'/'
                            | b'%'
                            | b'^'
                            | b'&'
                            | b'|'
                            | b'@'
                            | b'.'
                            | b','
                            | b';'
                            | b':'
                            | b'#'
                            | b'$'
                            | b'?'
                            | b'\''
                    ) {
                        return Err(format!("bad punctuation character {ch}"));
                    }
                    let mut punct = Punct::new(ch as char, spacing);
                    punct.set_span(span);
                    pieces.trees.push(TokenTree::Punct(punct));
                }
                OUT_LITERAL | OUT_STRING_LITERAL => {
                    let span = span_at!(spans, bytes, pos + 1);
                    let text = text_at(bytes, pos + OUT_LITERAL_SIZE - 4)?;
                    let mut literal = if tag == OUT_LITERAL {
                        match text.parse::<Literal>() {
                            Ok(literal) => literal,
                            Err(_) => return Err(format!("bad literal `{text}`")),
                        }
                    } else {
                        Literal::string(text)
                    };
                    literal.set_span(span);
                    pieces.trees.push(TokenTree::Literal(literal));
                    pos += text.len();
                }
                OUT_INPUT_TREE => {
                    let handle = le_u32!(bytes, pos + 1) as usize;
                    if handle >= trees.len() {
                        return Err("tree handle out of range".into());
                    }
                    pieces.trees.push(trees[handle].clone());
                }
                _ => {
                    let handle = le_u32!(bytes, pos + 1) as usize;
                    pieces.push_stream(self.content(handle)?);
                }
            }
            pos += size;
        }
        if !open.is_empty() {
            return Err("End inside a group".into());
        }
        if pos != len {
            return Err(format!("bytes after End at byte {pos}"));
        }
        Ok(pieces.finish())
    }

    /// The compiler's own stream of content `handle`.
    fn content(&self, handle: usize) -> Result<TokenStream, String> {
        match self.contents.get(handle) {
            Some(Content::Stream(stream)) => Ok(stream.clone()),
            Some(Content::GroupInside(tree)) => match &self.trees[*tree] {
                TokenTree::Group(group) => Ok(group.stream()),
                _ => Err(format!("content {handle} names a tree that is not a group")),
            },
            None => Err("content handle out of range".into()),
        }
    }
}

/// Spans by handle pair, with the last composed span kept: the output names the same pair for
/// runs of tokens, and composing asks the compiler. A miss is `None`, so that the common case
/// moves no `Result<_, String>` around; `error` says which handle was out of range.
struct SpanTable<'a> {
    spans: &'a [Span],
    call_site: Span,
    last_pair: Option<(u32, u32, Span)>,
}

impl<'a> SpanTable<'a> {
    fn new(spans: &'a [Span]) -> Self {
        SpanTable {
            spans,
            call_site: Span::call_site(),
            last_pair: None,
        }
    }

    fn get(&mut self, resolution: u32, position: u32) -> Option<Span> {
        if resolution == position {
            return self.one(resolution);
        }
        if let Some((r, p, span)) = self.last_pair {
            if r == resolution && p == position {
                return Some(span);
            }
        }
        let span = self.one(resolution)?.located_at(self.one(position)?);
        self.last_pair = Some((resolution, position, span));
        Some(span)
    }

    fn one(&self, handle: u32) -> Option<Span> {
        if handle == 0 {
            return Some(self.call_site);
        }
        let i = handle as usize - 1;
        if i < self.spans.len() {
            Some(self.spans[i])
        } else {
            None
        }
    }

    #[cold]
    fn error(&self, resolution: u32, position: u32) -> String {
        let bad = if self.one(resolution).is_none() {
            resolution
        } else {
            position
        };
        format!("span handle {bad} out of range")
    }
}

/// The text whose u32 length is at `bytes[at..at + 4]` (bounds-checked by the caller) and whose
/// bytes follow it.
fn text_at(bytes: &[u8], at: usize) -> Result<&str, String> {
    let len = le_u32!(bytes, at) as usize;
    let start = at + 4;
    if bytes.len() - start < len {
        return Err(truncated(at));
    }
    std::str::from_utf8(&bytes[start..start + len])
        .map_err(|_| format!("text at byte {start} is not UTF-8"))
}

fn truncated(pos: usize) -> String {
    format!("truncated at byte {pos}")
}
