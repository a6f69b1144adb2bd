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

/// What `Punct::new` accepts.
const PUNCT_CHARS: &str = "=<>!~+-*/%^&|@.,;:#$?'";

/// One call's input: the bytes for the core, and the compiler's trees, spans and streams that
/// those bytes name by position.
#[derive(Default)]
pub struct Input {
    /// The records for the core.
    pub bytes: Vec<u8>,
    /// Every tree in pre-order; a handle is an index.
    trees: Vec<TokenTree>,
    /// Every span; handle `h` is `spans[h - 1]`, handle 0 the call site.
    spans: Vec<Span>,
    /// Every input stream and every group's inside, as the compiler holds them, in the order
    /// in which they start. Unlike a tree taken out of a stream, these keep what the compiler
    /// knows beyond the token model (the precedence of groups without delimiters).
    contents: Vec<TokenStream>,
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

impl Input {
    /// Appends one stream's records; groups are walked with an explicit stack of iterators.
    pub fn encode(&mut self, stream: TokenStream) {
        self.contents.push(stream.clone());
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
                    self.bytes.push(IN_GROUP_OPEN);
                    self.bytes.push(match group.delimiter() {
                        Delimiter::Parenthesis => 0,
                        Delimiter::Brace => 1,
                        Delimiter::Bracket => 2,
                        Delimiter::None => 3,
                    });
                    self.spans
                        .extend([group.span(), group.span_open(), group.span_close()]);
                    let inside = group.stream();
                    self.contents.push(inside.clone());
                    stack.push(inside.into_iter());
                }
                TokenTree::Ident(ident) => {
                    let text = ident.to_string();
                    let (raw, name) = match text.strip_prefix("r#") {
                        Some(name) => (1, name),
                        None => (0, text.as_str()),
                    };
                    self.bytes.extend([IN_IDENT, raw]);
                    self.text(name);
                    self.spans.push(ident.span());
                }
                TokenTree::Punct(punct) => {
                    let spacing = match punct.spacing() {
                        Spacing::Alone => 0,
                        Spacing::Joint => 1,
                    };
                    // Punctuation characters are ASCII.
                    self.bytes
                        .extend([IN_PUNCT, punct.as_char() as u8, spacing]);
                    self.spans.push(punct.span());
                }
                TokenTree::Literal(literal) => {
                    self.bytes.push(IN_LITERAL);
                    self.text(&literal.to_string());
                    self.spans.push(literal.span());
                }
            }
            self.trees.push(tree);
        }
    }

    fn text(&mut self, text: &str) {
        let len = u32::try_from(text.len()).expect("no token is 4 GiB long");
        self.bytes.extend(len.to_le_bytes());
        self.bytes.extend(text.as_bytes());
    }

    /// Builds the output stream; groups are built bottom-up on an explicit stack.
    pub fn decode(&self, bytes: &[u8]) -> Result<TokenStream, String> {
        struct OpenGroup {
            delimiter: Delimiter,
            span: Span,
            outer: Pieces,
        }
        let mut reader = Reader { bytes, pos: 0 };
        let mut open: Vec<OpenGroup> = Vec::new();
        let mut pieces = Pieces::default();
        loop {
            let tag = reader.u8()?;
            match tag {
                OUT_END => break,
                OUT_GROUP_OPEN => {
                    let delimiter = match reader.u8()? {
                        0 => Delimiter::Parenthesis,
                        1 => Delimiter::Brace,
                        2 => Delimiter::Bracket,
                        3 => Delimiter::None,
                        d => return Err(format!("bad delimiter {d}")),
                    };
                    let span = self.span(&mut reader)?;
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
                    pieces.trees.push(built.into());
                }
                OUT_IDENT => {
                    let raw = reader.u8()?;
                    let span = self.span(&mut reader)?;
                    let name = reader.text()?;
                    pieces.trees.push(
                        match raw {
                            0 => Ident::new(name, span),
                            1 => Ident::new_raw(name, span),
                            r => return Err(format!("bad raw flag {r}")),
                        }
                        .into(),
                    );
                }
                OUT_PUNCT => {
                    let ch = reader.u8()?;
                    let spacing = match reader.u8()? {
                        0 => Spacing::Alone,
                        1 => Spacing::Joint,
                        s => return Err(format!("bad spacing {s}")),
                    };
                    let span = self.span(&mut reader)?;
                    if !PUNCT_CHARS.contains(char::from(ch)) {
                        return Err(format!("bad punctuation character {ch}"));
                    }
                    let mut punct = Punct::new(char::from(ch), spacing);
                    punct.set_span(span);
                    pieces.trees.push(punct.into());
                }
                OUT_LITERAL => {
                    let span = self.span(&mut reader)?;
                    let text = reader.text()?;
                    let mut literal: Literal =
                        text.parse().map_err(|_| format!("bad literal `{text}`"))?;
                    literal.set_span(span);
                    pieces.trees.push(literal.into());
                }
                OUT_STRING_LITERAL => {
                    let span = self.span(&mut reader)?;
                    let mut literal = Literal::string(reader.text()?);
                    literal.set_span(span);
                    pieces.trees.push(literal.into());
                }
                OUT_INPUT_TREE => {
                    let handle = reader.u32()? as usize;
                    let tree = self.trees.get(handle).ok_or("tree handle out of range")?;
                    pieces.trees.push(tree.clone());
                }
                OUT_INPUT_CONTENT => {
                    let handle = reader.u32()? as usize;
                    let content = self
                        .contents
                        .get(handle)
                        .ok_or("content handle out of range")?;
                    pieces.push_stream(content.clone());
                }
                t => return Err(format!("unknown record tag {t}")),
            }
        }
        if !open.is_empty() {
            return Err("End inside a group".into());
        }
        if reader.pos != bytes.len() {
            return Err(format!("bytes after End at byte {}", reader.pos));
        }
        Ok(pieces.finish())
    }

    fn span(&self, reader: &mut Reader) -> Result<Span, String> {
        let resolution = reader.u32()?;
        let position = reader.u32()?;
        if resolution == position {
            return self.span_of(resolution);
        }
        Ok(self
            .span_of(resolution)?
            .located_at(self.span_of(position)?))
    }

    fn span_of(&self, handle: u32) -> Result<Span, String> {
        match handle.checked_sub(1) {
            None => Ok(Span::call_site()),
            Some(i) => self
                .spans
                .get(i as usize)
                .copied()
                .ok_or_else(|| format!("span handle {handle} out of range")),
        }
    }
}

struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn take(&mut self, n: usize) -> Result<&'a [u8], String> {
        let end = self
            .pos
            .checked_add(n)
            .filter(|&end| end <= self.bytes.len());
        let end = end.ok_or_else(|| format!("truncated at byte {}", self.pos))?;
        let taken = &self.bytes[self.pos..end];
        self.pos = end;
        Ok(taken)
    }

    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.take(1)?[0])
    }

    fn u32(&mut self) -> Result<u32, String> {
        let b = self.take(4)?;
        Ok(u32::from_le_bytes([b[0], b[1], b[2], b[3]]))
    }

    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32()? as usize;
        let at = self.pos;
        std::str::from_utf8(self.take(len)?).map_err(|_| format!("text at byte {at} is not UTF-8"))
    }
}
