/*
 * Turns source text into a token stream, or into one error with its line and column, while a map
 * records where each token came from. lex() first adds the text to the map and gets back its base
 * offset; the lexer then works with offsets local to its piece and adds that base whenever it
 * records a span or an error. One loop reads a token, comment or whitespace character at a time
 * from a shared position, and a stack of open delimiters pairs the groups. Scanning functions
 * report failure by returning false or offset 0, and that ends the loop. UTF-8 is checked before
 * the loop starts because the character readers rely on it.
 */
#include "syntax/lexer.h"

#include <utility>

#include "syntax/noinline.h"
#include "syntax/sorted_search.h"
#include "syntax/string_escape.h"
#include "syntax/unicode_xid.h"
#include "syntax/utf8.h"

namespace syntax {

// --- SourceMap ---------------------------------------------------------------------------------

uint32_t SourceMap::add_span(uint32_t lo, uint32_t hi) {
  // A handle is the index plus one, so the first span gets handle 1 and 0 stays free to mean that
  // there is no range.
  ranges_.push_back(SourceRange{lo, hi});
  return static_cast<uint32_t>(ranges_.size());
}

void SourceMap::set_range(uint32_t handle, uint32_t lo, uint32_t hi) {
  // Handle 0 and handles past the end are ignored here, and range() answers them with none, so
  // neither indexes outside the vector.
  if (handle == 0 || handle > ranges_.size()) return;
  ranges_[handle - 1] = {lo, hi};
}

Opt<SourceRange> SourceMap::range(uint32_t handle) const {
  if (handle == 0 || handle > ranges_.size()) return none;
  return ranges_[handle - 1];
}

uint32_t SourceMap::add_source(TextView text) {
  // Ends the previous text's last line, so that the new text starts on a line of its own and its
  // columns count from 1. The newline goes in before the start is taken, so the returned offset is
  // that of the new text's first byte.
  if (!text_.empty() && text_.back() != '\n') text_.push_back('\n');
  const auto start = static_cast<uint32_t>(text_.size());
  text_.append(text);
  return start;
}

// Extends the line table over the text added since the last call, so repeated lookups do not
// rescan. It records just the starts that follow a newline; the entry 0 for the first line must
// already be in line_starts_, or the `line - 1` in location() would underflow.
void SourceMap::scan_lines() const {
  const auto size = static_cast<uint32_t>(text_.size());
  for (uint32_t i = lines_scanned_; i < size; ++i) {
    if (text_[i] == '\n') line_starts_.push_back(i + 1);
  }
  lines_scanned_ = size;
}

SourceMap::Location SourceMap::location(uint32_t byte_offset) const {
  scan_lines();
  // An offset past the end is read as the end of the text, which keeps the column loop within
  // bounds.
  if (byte_offset > text_.size()) byte_offset = static_cast<uint32_t>(text_.size());
  // The number of lines that start at or before the offset.
  const auto line = static_cast<uint32_t>(count_at_or_below(
      line_starts_.data(), line_starts_.size(), byte_offset, [](uint32_t start) { return start; }));
  uint32_t column = 1;
  for (uint32_t i = line_starts_[line - 1]; i < byte_offset; ++i) {
    // Continuation bytes belong to the character before them.
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
  }
  return {line, column};
}

TextView SourceMap::line_text(uint32_t line) const {
  scan_lines();
  if (line == 0 || line > line_starts_.size()) return {};
  const uint32_t begin = line_starts_[line - 1];
  // The next line's start less one is the newline itself, which is left out; the last line runs to
  // the end of the text. The result is a view into text_, so it must not be kept across an
  // add_source, which can move the buffer.
  uint32_t end =
      line < line_starts_.size() ? line_starts_[line] - 1 : static_cast<uint32_t>(text_.size());
  if (end > begin && text_[end - 1] == '\r') --end;
  return TextView(text_).substr(begin, end - begin);
}

// --- Characters --------------------------------------------------------------------------------

namespace {

// Lies above every code point, so it equals no real character and fails the digit range tests
// without a special case.
constexpr char32_t kEof = 0xFFFFFFFF;
// The single quote is missing on purpose of spacing: a `+` directly before a lifetime is Alone.
// The quote of a lifetime is pushed by quote_or_lifetime instead.
constexpr TextView kPunctChars = "=<>!~+-*/%^&|@.,;:#$?";

bool is_punct_char(char c) {
  // byte_at gives '\0' past the end, so a punctuation character that ends the input has no
  // punctuation after it.
  return c != '\0' && kPunctChars.find(c) != TextView::npos;
}

// Pattern_White_Space, the compiler's whitespace.
bool is_whitespace(char32_t c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x85:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

bool is_ident_start(char32_t c) {
  // `_` needs its own test because Unicode does not count it as XID_Start. It is XID_Continue, so
  // is_ident_continue has no such test. Both keep kEof away from the Unicode lookups.
  return c == '_' || (c != kEof && is_xid_start(c));
}
bool is_ident_continue(char32_t c) {
  return c != kEof && is_xid_continue(c);
}
bool is_dec_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_hex_digit(char32_t c) {
  return is_dec_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The caller must have checked is_hex_digit: whatever is not a digit or a lower-case letter is
// taken for an upper-case one.
uint32_t hex_value(char32_t c) {
  if (is_dec_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

void append_unicode_escape(Text& out, char32_t c) {
  constexpr TextView kDigits = "0123456789abcdef";
  out += "\\u{";
  int shift = 20;
  while (shift > 0 && ((c >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
  out.push_back('}');
}

// `char::escape_debug`, which is how the compiler quotes a doc comment's text. Within ASCII it
// is a string literal's escape, and a quote too.
void append_escape_debug(Text& out, char32_t c) {
  // Tested ahead of the ASCII branch, whose string-literal escaping is not the one wanted for a
  // single quote.
  if (c == '\'') {
    out += "\\'";
    return;
  }
  if (c < 0x80) {
    out += escape_string_byte(static_cast<unsigned char>(c), CodeEscape::RustBraced).text();
    return;
  }
  if (is_escaped_by_debug(c)) {
    append_unicode_escape(out, c);
  } else {
    append_utf8(out, c);
  }
}

// A character as a message shows it: itself when visible, else its escape.
Text shown(char32_t c) {
  // Must come first, since kEof is no code point and can be neither looked up nor encoded.
  if (c == kEof) return "end of input";
  Text out;
  if (is_escaped_by_debug(c)) {
    append_unicode_escape(out, c);
  } else {
    append_utf8(out, c);
  }
  return out;
}

// What a quoted literal may hold, which decides the escapes and characters it accepts.
enum class QuoteMode : uint8_t { Str, ByteStr, CStr, Char, Byte };

bool is_byte_mode(QuoteMode m) {
  return m == QuoteMode::ByteStr || m == QuoteMode::Byte;
}
bool is_single_quoted(QuoteMode m) {
  return m == QuoteMode::Char || m == QuoteMode::Byte;
}

// An open delimiter waiting for its partner. It keeps the two span handles whose ranges are not
// known until close_group reaches the other end.
struct OpenGroup {
  TokenIndex group;
  uint32_t lo;  // offset of the opening delimiter, in the piece being lexed
  char open;
  // The closer that must come next among the closing delimiters; another one is a mismatch.
  char close;
  uint32_t whole_handle;
  uint32_t close_handle;
};

// None marks an ordinary comment, which yields no tokens.
enum class DocStyle : uint8_t { None, Outer, Inner };

// Lexes one piece of text, once: run() moves the tokens or the error out. It holds a view of the
// source and a reference to the map, so both must outlive it.
class Lexer {
 public:
  Lexer(TextView src, uint32_t base, SourceMap& map) : src_(src), base_(base), map_(map) {}

  LexResult run() {
    lex_all();
    LexResult result;
    // A result carries either the error or the tokens; those lexed before a failure are dropped.
    if (error_) {
      result.error = std::move(error_);
    } else {
      result.tokens = std::move(out_);
    }
    return result;
  }

 private:
  // --- Reading characters ----------------------------------------------------------------------

  [[nodiscard]] char byte_at(size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  // byte_at gives '\0' for a real NUL byte as well as past the end, so loops that may meet either
  // ask this instead.
  [[nodiscard]] bool at_end(size_t i) const { return i >= src_.size(); }

  // The code point starting at byte `i` (the text is known to be valid UTF-8).
  [[nodiscard]] char32_t char_at(size_t i) const {
    if (i >= src_.size()) return kEof;
    const auto b = static_cast<unsigned char>(src_[i]);
    if (b < 0x80) return b;
    const size_t len = char_len(i);
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For é,
    // bytes C3 A9, that is 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t c = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k)
      c = (c << 6) | (static_cast<unsigned char>(src_[i + k]) & 0x3F);
    return c;
  }
  [[nodiscard]] size_t char_len(size_t i) const {
    // Zero at the end means that adding the length cannot step past it, but also that a loop
    // advancing by it must test for the end first. Elsewhere `i` must be the first byte of a
    // character, as a continuation byte would be misread as a lead byte.
    if (i >= src_.size()) return 0;
    const auto b = static_cast<unsigned char>(src_[i]);
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    return 4;
  }

  // Stops at the end of the text too, because kEof does not continue an identifier.
  [[nodiscard]] size_t skip_ident_continue(size_t i) const {
    while (is_ident_continue(char_at(i))) i += char_len(i);
    return i;
  }

  // --- Results ---------------------------------------------------------------------------------

  // A fixed message, made into text here rather than at each of the many error sites.
  VORNIX_NOINLINE bool fail(size_t at, const char* message) { return fail(at, Text(message)); }
  bool fail(size_t at, Text message) {
    // The first error is kept and later ones are ignored. The constant false lets a bool function
    // write `return fail(...)`; those returning an offset add `, 0`, which their callers read as
    // failure.
    if (!error_) {
      // Clamped, so an error found at or past the end points at the end of this piece and not into
      // whatever the map may hold after it.
      const auto offset = base_ + static_cast<uint32_t>(at < src_.size() ? at : src_.size());
      const SourceMap::Location loc = map_.location(offset);
      error_ = LexError{std::move(message), offset, loc.line, loc.column};
    }
    return false;
  }

  // Every call adds a range to the map, so two calls with the same offsets give two handles that
  // can be changed apart. open_group depends on that.
  Span span(size_t lo, size_t hi) {
    return Span::from_handle(
        map_.add_span(base_ + static_cast<uint32_t>(lo), base_ + static_cast<uint32_t>(hi)));
  }

  // --- The token loop --------------------------------------------------------------------------

  void lex_all() {
    // Keeps every offset within the piece small enough for the 32-bit casts used throughout.
    if (src_.size() >= UINT32_MAX / 2) {
      fail(0, "input too large");
      return;
    }
    // Has to precede any char_at: that function trusts the lead byte's length and reads the
    // following bytes without a bounds check.
    if (size_t bad = invalid_utf8_at(src_); bad != TextView::npos) {
      fail(bad, "stream did not contain valid UTF-8");
      return;
    }
    // A byte order mark is not part of the text.
    if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    // The byte order mark is skipped by moving the position, not by cutting the text, so offsets
    // still count its three bytes. The shebang test comes after it and can therefore follow a
    // mark.
    pos_ = shebang_end(pos_);
    while (!at_end(pos_)) {
      if (!lex_one()) return;
    }
    if (!stack_.empty()) {
      // The innermost open group is the one reported, at its opening delimiter.
      const OpenGroup& g = stack_.back();
      fail(g.lo, concat({"unclosed delimiter: `", {&g.open, 1}, "`"}));
    }
  }

  // A first line `#!...` is an interpreter line unless what follows `#!` is an inner attribute.
  [[nodiscard]] size_t shebang_end(size_t start) const {
    // The search for `[` passes whitespace, newlines included, and plain comments, so `#! [a]` is
    // an attribute and is left to be lexed. In `#!/bin/sh` the `/` starts no comment, the search
    // stops there, and the rest of the line is skipped.
    if (src_.substr(start, 2) != "#!") return start;
    size_t i = start + 2;
    while (!at_end(i)) {
      const char32_t c = char_at(i);
      if (is_whitespace(c)) {
        i += char_len(i);
      } else if (c == '/' && byte_at(i + 1) == '/' && line_doc_style(i) == DocStyle::None) {
        while (!at_end(i) && src_[i] != '\n') ++i;
      } else if (c == '/' && byte_at(i + 1) == '*' && block_doc_style(i) == DocStyle::None) {
        const size_t end = block_comment_end(i);
        // A comment that does not close ends the search at its `/`, which is not `[`, so the first
        // line is taken as an interpreter line.
        if (end == 0) break;
        i = end;
      } else {
        break;
      }
    }
    if (byte_at(i) == '[') return start;
    size_t end = start;
    while (!at_end(end) && src_[end] != '\n') ++end;
    return end;
  }

  // Consumes one whitespace character, comment or token and moves pos_ past it; false means that
  // fail() has been called. The cases that break out of the switch go on to the general tests,
  // because `/` is also an operator and `r`, `b` and `c` also begin plain identifiers.
  bool lex_one() {
    const size_t start = pos_;
    const char c = src_[pos_];
    const char32_t cp = char_at(pos_);
    if (is_whitespace(cp)) {
      pos_ += char_len(pos_);
      return true;
    }
    switch (c) {
      case '/':
        if (byte_at(pos_ + 1) == '/') return line_comment();
        if (byte_at(pos_ + 1) == '*') return block_comment();
        break;
      case '(':
      case '[':
      case '{':
        open_group(c);
        return true;
      case ')':
      case ']':
      case '}':
        return close_group(c);
      case '\'':
        return quote_or_lifetime();
      case '"':
        return quoted(start, 0, QuoteMode::Str);
      case 'r':
        // An identifier start after `r#` decides for a raw identifier: `r#abc`. Otherwise `r#`
        // must open a raw string, as in `r#"abc"#` or `r##"abc"##`.
        if (byte_at(pos_ + 1) == '#' && is_ident_start(char_at(pos_ + 2))) return raw_ident();
        if (byte_at(pos_ + 1) == '#' || byte_at(pos_ + 1) == '"')
          return raw_quoted(start, 1, QuoteMode::Str);
        break;
      case 'b':
        if (byte_at(pos_ + 1) == '\'') return single_quoted(start, 1, QuoteMode::Byte);
        if (byte_at(pos_ + 1) == '"') return quoted(start, 1, QuoteMode::ByteStr);
        if (byte_at(pos_ + 1) == 'r' && (byte_at(pos_ + 2) == '"' || byte_at(pos_ + 2) == '#')) {
          return raw_quoted(start, 2, QuoteMode::ByteStr);
        }
        break;
      case 'c':
        if (byte_at(pos_ + 1) == '"') return quoted(start, 1, QuoteMode::CStr);
        if (byte_at(pos_ + 1) == 'r' && (byte_at(pos_ + 2) == '"' || byte_at(pos_ + 2) == '#')) {
          return raw_quoted(start, 2, QuoteMode::CStr);
        }
        break;
      default:
        break;
    }
    if (is_dec_digit(cp)) return number();
    if (is_ident_start(cp)) return ident();
    if (is_punct_char(c)) {
      punct();
      return true;
    }
    return fail(start, concat({"unknown start of token: ", shown(cp)}));
  }

  // --- Punctuation and groups ------------------------------------------------------------------

  void punct() {
    const char c = src_[pos_];
    const char next = byte_at(pos_ + 1);
    // A comment after the punctuation separates it from whatever follows.
    const bool comment_next = next == '/' && (byte_at(pos_ + 2) == '/' || byte_at(pos_ + 2) == '*');
    const Spacing spacing = is_punct_char(next) && !comment_next ? Spacing::Joint : Spacing::Alone;
    out_.push_punct(c, spacing, span(pos_, pos_ + 1));
    ++pos_;
  }

  // Takes three separate handles for the same single byte. The token stream stores them now and
  // close_group later changes what two of them mean, so no token has to be rewritten. For `(a)` at
  // base 0 the whole goes from 0..1 to 0..3 and the close to 2..3.
  void open_group(char c) {
    const Delimiter d = c == '('   ? Delimiter::Parenthesis
                        : c == '[' ? Delimiter::Bracket
                                   : Delimiter::Brace;
    const char close = c == '(' ? ')' : c == '[' ? ']' : '}';
    // The whole and close handles get their real ranges when the group closes.
    const Span whole = span(pos_, pos_ + 1);
    const Span open = span(pos_, pos_ + 1);
    const Span closing = span(pos_, pos_ + 1);
    const TokenIndex g = out_.open_group(d, whole, open, closing);
    stack_.push_back({g, static_cast<uint32_t>(pos_), c, close, whole.position, closing.position});
    ++pos_;
  }

  bool close_group(char c) {
    if (stack_.empty())
      return fail(pos_, concat({"unexpected closing delimiter: `", {&c, 1}, "`"}));
    // A copy, since pop_back destroys the element while its handles are still needed.
    const OpenGroup g = stack_.back();
    if (g.close != c) return fail(pos_, concat({"mismatched closing delimiter: `", {&c, 1}, "`"}));
    stack_.pop_back();
    map_.set_range(g.whole_handle, base_ + g.lo, base_ + static_cast<uint32_t>(pos_ + 1));
    map_.set_range(g.close_handle, base_ + static_cast<uint32_t>(pos_),
                   base_ + static_cast<uint32_t>(pos_ + 1));
    out_.close_group(g.group);
    ++pos_;
    return true;
  }

  // --- Identifiers and lifetimes ---------------------------------------------------------------

  // The compiler reads identifiers (not lifetimes) in NFC; the name starts at `name`, after any
  // `r#`.
  void push_ident(size_t start, size_t name, size_t end) {
    const TextView text = src_.substr(start, end - start);
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII is already in NFC, so the source text is passed on as it stands. Otherwise the prefix
    // is copied unchanged and the name alone is normalised: `e` followed by U+0301 becomes the
    // single character é. The span still covers the source bytes, so its length may differ from
    // the token's.
    if (ascii) {
      out_.push_ident(text, span(start, end));
    } else {
      Vec<char32_t> chars;
      for (size_t i = name; i < end; i += char_len(i)) chars.push_back(char_at(i));
      Text normal(src_.substr(start, name - start));
      for (char32_t c : to_nfc(chars)) append_utf8(normal, c);
      out_.push_ident(normal, span(start, end));
    }
    pos_ = end;
  }

  bool ident() {
    const size_t start = pos_;
    const size_t end = skip_ident_continue(start + char_len(start));
    const char next = byte_at(end);
    // An identifier touching `#` or a quote would be a literal prefix, and the known ones were
    // taken by lex_one before it got here. So `foo"a"` and `b#a` fail, while `foo "a"` is two
    // tokens.
    if (next == '#' || next == '"' || next == '\'') {
      return fail(start, concat({"prefix `", src_.substr(start, end - start), "` is unknown"}));
    }
    push_ident(start, start, end);
    return true;
  }

  // Raw names must be ones that a plain identifier could not already spell as a keyword path
  // segment.
  bool check_raw_name(size_t at, TextView name) {
    static constexpr TextView kNotRaw[] = {"_", "crate", "self", "super", "Self"};
    for (TextView word : kNotRaw) {
      // The whole name is compared, so `r#self` is refused and `r#selfish` is accepted.
      if (name == word) return fail(at, concat({"`", name, "` cannot be a raw identifier"}));
    }
    return true;
  }

  bool raw_ident() {
    const size_t start = pos_;
    // The character after `r#` is known to start an identifier, as lex_one tested it, so the scan
    // begins behind it.
    const size_t end = skip_ident_continue(start + 2 + char_len(start + 2));
    if (!check_raw_name(start, src_.substr(start + 2, end - start - 2))) return false;
    push_ident(start, start + 2, end);
    return true;
  }

  // `'` starts a character literal or a lifetime; which one depends on what follows.
  bool quote_or_lifetime() {
    const size_t start = pos_;
    const size_t first = start + 1;
    const char32_t c1 = char_at(first);
    const char32_t c2 = char_at(first + char_len(first));
    // A quote right after one character makes a character literal: `'a'` against `'a`. Digits pass
    // as well, though no lifetime may begin with one, so that `'12'` reaches the codepoint message
    // and `'1a` the one about numbers.
    const bool can_be_lifetime = c2 != '\'' && (is_ident_start(c1) || is_dec_digit(c1));
    if (!can_be_lifetime) return single_quoted(start, 0, QuoteMode::Char);

    size_t end = 0;
    if (c1 == 'r' && byte_at(first + 1) == '#' && is_ident_start(char_at(first + 2))) {
      end = skip_ident_continue(first + 2 + char_len(first + 2));
      if (!check_raw_name(first, src_.substr(first + 2, end - first - 2))) return false;
    } else {
      end = skip_ident_continue(first + char_len(first));
      // Tested before the digit check, because a closing quote shows that a character literal was
      // meant.
      if (byte_at(end) == '\'') {
        return fail(start, "character literal may only contain one codepoint");
      }
      if (is_dec_digit(c1)) return fail(start, "lifetimes cannot start with a number");
    }
    // A lifetime is two tokens, the quote joined to its name. The name is pushed directly and not
    // through push_ident, which would normalise it; a raw one keeps its `r#`.
    out_.push_punct('\'', Spacing::Joint, span(start, first));
    out_.push_ident(src_.substr(first, end - first), span(first, end));
    pos_ = end;
    return true;
  }

  // --- Literals --------------------------------------------------------------------------------

  // Every literal may carry a suffix; which suffixes mean something is the parser's business.
  size_t suffix_end(size_t i) const {
    // Without a suffix the offset comes back unchanged, so callers can use the result as the
    // literal's end in either case.
    if (!is_ident_start(char_at(i))) return i;
    return skip_ident_continue(i + char_len(i));
  }

  // The compiler reads a CRLF line break as LF before lexing, so a literal spanning lines holds
  // LF only (a bare CR never gets here).
  void push_literal(size_t start, size_t end) {
    const TextView text = src_.substr(start, end - start);
    // The usual literal has no CR and is pushed without a copy. In the other case the token is
    // shorter than its span, which still covers the source bytes: `"a`, CRLF, `b"` is 6 bytes of
    // source and 5 of token.
    if (text.find('\r') == TextView::npos) {
      out_.push_literal(text, span(start, end));
    } else {
      Text lf;
      lf.reserve(text.size());
      for (char c : text) {
        if (c != '\r') lf.push_back(c);
      }
      out_.push_literal(lf, span(start, end));
    }
    pos_ = end;
  }

  // Checks the escape at `at` (a backslash) and returns the offset after it, or 0 after failing.
  size_t escape(size_t at, QuoteMode mode) {
    // An accepted escape ends at least two bytes after `at`, so 0 is free to signal failure. The
    // simple escapes are ASCII, which is why the result is `at + 2`.
    const char32_t c = char_at(at + 1);
    const bool c_str = mode == QuoteMode::CStr;
    switch (c) {
      case 'n':
      case 'r':
      case 't':
      case '\\':
      case '\'':
      case '"':
        return at + 2;
      case '0':
        if (c_str) return fail(at, "null characters in C string literals are not supported"), 0;
        return at + 2;
      case 'x': {
        // Exactly two digits are needed. A quote, newline or end of input in their place means
        // that the escape was cut short, reported at the backslash; any other character is itself
        // reported.
        for (size_t k = 2; k < 4; ++k) {
          const char32_t h = char_at(at + k);
          if (!is_hex_digit(h)) {
            if (h == kEof || h == '"' || h == '\'' || h == '\n') {
              return fail(at, "numeric character escape is too short"), 0;
            }
            return fail(at + k, concat({"invalid character in numeric character escape: `",
                                        shown(h), "`"})),
                   0;
          }
        }
        const uint32_t value = hex_value(char_at(at + 2)) * 16 + hex_value(char_at(at + 3));
        // In text and character literals a hex escape stands for an ASCII character, so \x7F is
        // the highest: \x80 is 8 * 16 + 0 = 128 and fails. Byte and C strings hold bytes and take
        // values up to \xFF.
        if (value > 0x7F && (mode == QuoteMode::Str || mode == QuoteMode::Char)) {
          return fail(at, "out of range hex escape: must be at most \\x7F"), 0;
        }
        if (value == 0 && c_str) {
          return fail(at, "null characters in C string literals are not supported"), 0;
        }
        return at + 4;
      }
      case 'u':
        return unicode_escape(at, mode);
      case '\n':
        // Only the strings may continue over a line break. In a character or byte literal the
        // backslash-newline falls through to the unknown escape error.
        if (!is_single_quoted(mode)) return continuation_end(at + 1);
        break;
      case '\r':
        if (!is_single_quoted(mode) && byte_at(at + 2) == '\n') return continuation_end(at + 2);
        break;
      default:
        break;
    }
    if (c == kEof) return fail(at, "unterminated escape"), 0;
    return fail(at, concat({"unknown character escape: `", shown(c), "`"})), 0;
  }

  // After a backslash-newline the following whitespace belongs to the line break.
  size_t continuation_end(size_t i) const {
    // Further newlines are skipped as well, so blank lines after the backslash disappear with the
    // indentation.
    while (!at_end(i) &&
           (src_[i] == ' ' || src_[i] == '\t' || src_[i] == '\n' || src_[i] == '\r')) {
      ++i;
    }
    return i;
  }

  // \u{...}: one to six hex digits (underscores between), a scalar value.
  size_t unicode_escape(size_t at, QuoteMode mode) {
    if (is_byte_mode(mode)) {
      return fail(at, mode == QuoteMode::Byte ? "unicode escape in byte literal"
                                              : "unicode escape in byte string"),
             0;
    }
    size_t i = at + 2;
    if (byte_at(i) != '{') return fail(at, "incorrect unicode escape sequence"), 0;
    ++i;
    if (byte_at(i) == '_') return fail(i, "invalid start of unicode escape: `_`"), 0;
    uint32_t value = 0;
    int digits = 0;
    while (true) {
      const char32_t c = char_at(i);
      if (c == '}') break;
      if (c == '_') {
        ++i;
        continue;
      }
      if (!is_hex_digit(c)) {
        if (c == kEof || c == '"' || c == '\'' || c == '\n') {
          return fail(at, "unterminated unicode escape"), 0;
        }
        return fail(i, concat({"invalid character in unicode escape: `", shown(c), "`"})), 0;
      }
      if (++digits > 6) return fail(at, "overlong unicode escape"), 0;
      value = value * 16 + hex_value(c);
      ++i;
    }
    if (digits == 0) return fail(at, "empty unicode escape"), 0;
    if (value > 0x10FFFF) {
      return fail(at, "invalid unicode character escape: must be at most 10FFFF"), 0;
    }
    // Surrogates are below the upper limit but are not scalar values, so they need a test of their
    // own.
    if (value >= 0xD800 && value <= 0xDFFF) {
      return fail(at, "invalid unicode character escape: must not be a surrogate"), 0;
    }
    if (value == 0 && mode == QuoteMode::CStr) {
      return fail(at, "null characters in C string literals are not supported"), 0;
    }
    // `i` is at the closing brace, and the literal goes on behind it.
    return i + 1;
  }

  // Checks one character of a quoted literal's body (not a backslash, not the closing quote).
  bool body_char(size_t i, QuoteMode mode, TextView what) {
    const char c = src_[i];
    // A CR is accepted as half of a CRLF, which push_literal turns into LF.
    if (c == '\r' && byte_at(i + 1) != '\n') {
      return fail(i, concat({"bare CR not allowed in ", what, ", use \\r instead"}));
    }
    // Looks at the lead byte, which is enough: every multi-byte character starts with one of 0x80
    // or more. The caller then steps over the whole character.
    if (is_byte_mode(mode) && static_cast<unsigned char>(c) >= 0x80) {
      return fail(i, concat({"non-ASCII character in ", what, " literal"}));
    }
    if (mode == QuoteMode::CStr && c == '\0') {
      return fail(i, "null characters in C string literals are not supported");
    }
    return true;
  }

  // "...", b"...", c"..." starting at `start`, whose quote is after `prefix` bytes.
  bool quoted(size_t start, size_t prefix, QuoteMode mode) {
    const TextView what = mode == QuoteMode::ByteStr ? "byte string"
                          : mode == QuoteMode::CStr  ? "C string"
                                                     : "string";
    size_t i = start + prefix + 1;
    while (true) {
      if (at_end(i)) {
        return fail(start, mode == QuoteMode::ByteStr ? "unterminated double quote byte string"
                                                      : "unterminated double quote string");
      }
      const char c = src_[i];
      if (c == '"') break;
      if (c == '\\') {
        // escape() returns an offset behind the escaped character, so the quote in `"a\"b"` does
        // not reach the test for the closing quote.
        i = escape(i, mode);
        if (i == 0) return false;
        continue;
      }
      if (!body_char(i, mode, what)) return false;
      i += char_len(i);
    }
    push_literal(start, suffix_end(i + 1));
    return true;
  }

  // r#"..."#, br"...", cr##"..."## starting at `start`, the `#`s after `prefix` bytes.
  bool raw_quoted(size_t start, size_t prefix, QuoteMode mode) {
    size_t i = start + prefix;
    size_t hashes = 0;
    while (byte_at(i) == '#') ++hashes, ++i;
    // The hashes are counted before the quote is looked for, so this limit is reported whether or
    // not a quote follows.
    if (hashes > 255) {
      return fail(start,
                  "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
    }
    if (byte_at(i) != '"') {
      if (at_end(i)) return fail(start, "unterminated raw string");
      return fail(
          i, concat({"found invalid character; only `#` is allowed in raw string delimitation: ",
                     shown(char_at(i))}));
    }
    ++i;
    const TextView what = mode == QuoteMode::ByteStr ? "raw byte string"
                          : mode == QuoteMode::CStr  ? "raw C string"
                                                     : "raw string";
    while (true) {
      if (at_end(i)) return fail(start, "unterminated raw string");
      if (src_[i] == '"') {
        // A quote closes the string only if as many `#` follow as opened it. In `r##"a"#b"##` the
        // first inner quote has one of two, so it is content and the scan moves on by one
        // character. Hashes beyond the count stay unread for the next token.
        size_t k = 0;
        while (k < hashes && byte_at(i + 1 + k) == '#') ++k;
        if (k == hashes) {
          i += 1 + hashes;
          break;
        }
      } else if (src_[i] == '\r' && byte_at(i + 1) != '\n') {
        // Tested ahead of body_char, whose message advises writing \r, an escape that a raw string
        // does not have.
        return fail(i, concat({"bare CR not allowed in ", what}));
      } else if (!body_char(i, mode, what)) {
        return false;
      }
      i += char_len(i);
    }
    push_literal(start, suffix_end(i));
    return true;
  }

  // 'x', b'x' starting at `start`, the quote after `prefix` bytes. Where the literal ends is
  // found first, as the compiler does, and only then is its content checked.
  bool single_quoted(size_t start, size_t prefix, QuoteMode mode) {
    const bool byte = mode == QuoteMode::Byte;
    const size_t body = start + prefix + 1;
    size_t i = body;
    bool terminated = false;
    // One character followed by a quote ends the literal, whatever that character is. So `'/'` is
    // not stopped by the slash test below, and in `'''` the middle quote is content, later refused
    // as needing an escape.
    if (!at_end(i) && src_[i] != '\\' && byte_at(i + char_len(i)) == '\'') {
      i += char_len(i) + 1;
      terminated = true;
    } else {
      while (!at_end(i)) {
        const char c = src_[i];
        if (c == '\'') {
          ++i;
          terminated = true;
          break;
        }
        if (c == '/') break;  // most likely a comment after a stray quote
        // The scan gives up at a line end, so that a stray quote does not swallow the following
        // lines. A newline directly before a closing quote is let through.
        if (c == '\n' && byte_at(i + 1) != '\'') break;
        if (c == '\\') {
          // Steps over the backslash and the character it escapes, so the middle quote of `'\''`
          // does not end the literal. At the end of the text char_len gives 0 and the loop stops
          // there.
          i += 1 + char_len(i + 1);
          continue;
        }
        i += char_len(i);
      }
    }
    if (!terminated) {
      return fail(start, byte ? "unterminated byte constant" : "unterminated character literal");
    }
    // The offset of the closing quote, where the single character or escape must end. For `'\''`
    // the body starts at 1 and this is 3; escape() returns 3, so the two agree. For `'\nx'` it is
    // 4 against 3, which is too much content.
    const size_t body_end = i - 1;
    if (body == body_end)
      return fail(start, byte ? "empty byte literal" : "empty character literal");
    size_t after = 0;
    if (src_[body] == '\\') {
      after = escape(body, mode);
      if (after == 0) return false;
    } else {
      const char32_t c = char_at(body);
      // These four cannot stand for themselves between single quotes; the message shows how to
      // write them.
      if (c == '\'' || c == '\n' || c == '\r' || c == '\t') {
        Text escaped;
        append_escape_debug(escaped, c);
        return fail(body, concat({byte ? "byte" : "character", " constant must be escaped: `",
                                  escaped, "`"}));
      }
      if (byte && c >= 0x80) return fail(body, "non-ASCII character in byte literal");
      after = body + char_len(body);
    }
    if (after != body_end) {
      return fail(start, byte ? "byte literal may only contain one byte"
                              : "character literal may only contain one codepoint");
    }
    push_literal(start, suffix_end(i));
    return true;
  }

  // Passes underscores and digits, setting `any` for a digit but not for an underscore. It never
  // clears `any`, so the caller sets the starting value.
  [[nodiscard]] size_t skip_digits(size_t i, bool hex, bool& any) const {
    while (true) {
      const char32_t c = char_at(i);
      if (c == '_') {
        ++i;
      } else if (hex ? is_hex_digit(c) : is_dec_digit(c)) {
        any = true;
        ++i;
      } else {
        return i;
      }
    }
  }

  // Integers and floats, split the way the compiler splits them: `1.` is a float, `1..2` and
  // `1.foo` start with the integer `1`, and `0x1.0` is a (rejected) hexadecimal float.
  bool number() {
    const size_t start = pos_;
    size_t i = start + 1;
    int base = 10;
    // The first digit is already read. Behind a base prefix it no longer counts, so `0x` and `0x_`
    // fail for want of digits.
    bool any = true;
    if (src_[start] == '0') {
      const char p = byte_at(i);
      if (p == 'b' || p == 'o' || p == 'x') {
        base = p == 'b' ? 2 : p == 'o' ? 8 : 16;
        any = false;
        // Binary and octal numbers are scanned with decimal digits, so that `0b12` stays one
        // literal and its `2` can be reported below, not split off as a new token.
        i = skip_digits(i + 1, base == 16, any);
        if (!any) return fail(start, "no valid digits found for number");
      } else {
        i = skip_digits(i, false, any);
      }
    } else {
      i = skip_digits(i, false, any);
    }
    const size_t digits_end = i;
    bool is_float = false;
    bool empty_exponent = false;
    const char c = byte_at(i);
    // The dot belongs to the number unless another dot or an identifier start follows. So `1.e5`
    // is the integer `1`, a dot and `e5`, since `e` starts an identifier, while `1.0e5` is one
    // float.
    if (c == '.' && byte_at(i + 1) != '.' && !is_ident_start(char_at(i + 1))) {
      is_float = true;
      ++i;
      if (is_dec_digit(char_at(i))) {
        bool frac = false;
        i = skip_digits(i, false, frac);
        if (byte_at(i) == 'e' || byte_at(i) == 'E') i = exponent(i + 1, empty_exponent);
      }
    } else if ((c == 'e' || c == 'E') && base != 16) {
      is_float = true;
      i = exponent(i + 1, empty_exponent);
    }
    // Comes before the exponent test, so `0b1e` is reported as a binary float and not as a missing
    // exponent digit.
    if (is_float && base != 10) {
      static constexpr TextView kNames[] = {"binary", "octal", "hexadecimal"};
      const TextView name = kNames[base == 2 ? 0 : base == 8 ? 1 : 2];
      return fail(start, concat({name, " float literal is not supported"}));
    }
    if (empty_exponent) return fail(start, "expected at least one digit in exponent");
    if (base == 2 || base == 8) {
      // digits_end leaves the suffix out of the check. In `0o18` the last digit gives 8, not below
      // the base 8, and the error points at that digit.
      for (size_t k = start + 2; k < digits_end; ++k) {
        const char d = src_[k];
        if (d != '_' && d - '0' >= base) {
          return fail(k, concat({"invalid digit for a base ", Decimal(base), " literal"}));
        }
      }
    }
    push_literal(start, suffix_end(i));
    return true;
  }

  // The digits of an exponent after `e`, with an optional sign.
  size_t exponent(size_t i, bool& empty) const {
    // Reports a lack of digits through `empty` instead of failing, so that number() can choose
    // which error comes first. `1e+` is empty; `1e-_3` is not, as underscores are passed over.
    if (byte_at(i) == '+' || byte_at(i) == '-') ++i;
    bool any = false;
    i = skip_digits(i, false, any);
    empty = !any;
    return i;
  }

  // --- Comments --------------------------------------------------------------------------------

  // `///` and `//!` are doc comments; `////` is not.
  [[nodiscard]] DocStyle line_doc_style(size_t at) const {
    const char c = byte_at(at + 2);
    if (c == '!') return DocStyle::Inner;
    if (c == '/' && byte_at(at + 3) != '/') return DocStyle::Outer;
    return DocStyle::None;
  }

  // `/**` and `/*!` are doc comments; `/***` and `/**/` are not.
  [[nodiscard]] DocStyle block_doc_style(size_t at) const {
    const char c = byte_at(at + 2);
    if (c == '!') return DocStyle::Inner;
    if (c == '*' && byte_at(at + 3) != '*' && byte_at(at + 3) != '/') return DocStyle::Outer;
    return DocStyle::None;
  }

  // One past the `*/` closing the (nested) block comment at `at`, or 0 when it never closes.
  [[nodiscard]] size_t block_comment_end(size_t at) const {
    size_t depth = 1;
    size_t i = at + 2;
    while (i + 1 < src_.size()) {
      if (src_[i] == '/' && src_[i + 1] == '*') {
        ++depth;
        i += 2;
      } else if (src_[i] == '*' && src_[i + 1] == '/') {
        i += 2;
        if (--depth == 0) return i;
      } else {
        ++i;
      }
    }
    return 0;
  }

  bool line_comment() {
    const size_t start = pos_;
    size_t end = start;
    while (!at_end(end) && src_[end] != '\n') ++end;
    // The newline is left for the main loop to skip as whitespace.
    pos_ = end;
    const DocStyle style = line_doc_style(start);
    if (style == DocStyle::None) return true;
    size_t text_end = end;
    // Keeps the CR of a CRLF out of the span as well as the text. The length test protects the
    // three-character comment marker.
    if (text_end > start + 3 && src_[text_end - 1] == '\r') --text_end;
    return doc_comment(style, start, text_end, start + 3, text_end);
  }

  bool block_comment() {
    const size_t start = pos_;
    const DocStyle style = block_doc_style(start);
    const size_t end = block_comment_end(start);
    if (end == 0) {
      return fail(start, style == DocStyle::None ? "unterminated block comment"
                                                 : "unterminated block doc-comment");
    }
    pos_ = end;
    if (style == DocStyle::None) return true;
    return doc_comment(style, start, end, start + 3, end - 2);
  }

  // A doc comment is the attribute `#[doc = "..."]` (`#![...]` for inner ones), every token of
  // it spanning the whole comment, its text quoted the way the compiler quotes it.
  bool doc_comment(DocStyle style, size_t lo, size_t hi, size_t text_lo, size_t text_hi) {
    Text literal = "\"";
    for (size_t i = text_lo; i < text_hi; i += char_len(i)) {
      if (src_[i] == '\r') {
        if (byte_at(i + 1) != '\n') return fail(i, "bare CR not allowed in doc-comment");
        continue;  // a CRLF line break reads as LF
      }
      // Escaping is what lets arbitrary comment text sit inside one string literal; a single quote
      // in the comment becomes \'.
      append_escape_debug(literal, char_at(i));
    }
    literal.push_back('"');
    const Span s = span(lo, hi);
    out_.push_punct('#', Spacing::Alone, s);
    if (style == DocStyle::Inner) out_.push_punct('!', Spacing::Alone, s);
    // One handle serves for whole, open and close, as the ranges are already final. The group is
    // opened and closed in this function, so it does not go on stack_ and cannot be mistaken for a
    // delimiter of the source.
    const TokenIndex g = out_.open_group(Delimiter::Bracket, s, s, s);
    out_.push_ident("doc", s);
    out_.push_punct('=', Spacing::Alone, s);
    out_.push_literal(literal, s);
    out_.close_group(g);
    return true;
  }

  TextView src_;
  // Where this piece starts in the map's text. Offsets elsewhere in the class are local and get
  // this added on their way to the map.
  uint32_t base_;
  SourceMap& map_;
  TokenStream out_;
  // The next unread byte, kept at the start of a character, since char_at reads from there.
  size_t pos_ = 0;
  // The innermost open group is last, so it is the first to be closed.
  Vec<OpenGroup> stack_;
  Opt<LexError> error_;
};

}  // namespace

LexResult lex(TextView source, SourceMap& map) {
  // The text is added before lexing because the spans need its base, and because fail() asks the
  // map for the line and column.
  const uint32_t base = map.add_source(source);
  return Lexer(source, base, map).run();
}

LexResult lex(TextView source) {
  // This map ends with the call, so the span handles in the result cannot be looked up afterwards.
  // An error remains usable, as its line and column were worked out when it was made.
  SourceMap map;
  return lex(source, map);
}

}  // namespace syntax
