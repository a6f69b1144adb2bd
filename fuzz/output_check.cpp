/*
 * Judges what goes into and comes out of the C entry points. `check_expansion` sorts an answer by
 * status and walks an output once with `AnswerReader`, holding its handles against the shape of
 * the call's input. `scan_input` works on the other side: it reads input records, counts their
 * handles in the same way as `WireInput` and builds the answer a roundtrip should give. A bad
 * answer aborts through `fail_check`, whereas bad input is only reported as not well formed.
 */
#include "fuzz/output_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/wire.h"
#include "syntax/lexer.h"
#include "syntax/unicode_xid.h"
#include "syntax/utf8.h"

namespace vornix::fuzz {

namespace {

// What `Punct::new` accepts, as the bridge checks it.
constexpr std::string_view kPunctuation = "=<>!~+-*/%^&|@.,;:#$?'";
constexpr uint8_t kLastDelimiter = 3;
constexpr uint8_t kLastSpacing = 1;

using wire::InputTag;
using wire::OutputTag;

bool is_punctuation(uint8_t ch) {
  return ch != 0 && kPunctuation.find(static_cast<char>(ch)) != std::string_view::npos;
}

bool is_valid_utf8(std::string_view text) {
  return syntax::invalid_utf8_at(text) == std::string_view::npos;
}

// What `Ident::new` and `Ident::new_raw` accept.
bool is_identifier(std::string_view name, bool raw) {
  // Validity is settled first, so the loop below decodes only valid UTF-8.
  if (name.empty() || !is_valid_utf8(name)) return false;
  // These five have no raw form in Rust: `self` passes as a plain identifier, but `r#self` does
  // not.
  if (raw &&
      (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self")) {
    return false;
  }
  for (size_t i = 0; i < name.size();) {
    syntax::Utf8Char c = syntax::decode_utf8(name, i);
    // `_` is tested by itself because it is not an XID_Start character; in later places
    // XID_Continue covers it. So `_a1` passes and `1a` fails.
    bool ok = i == 0 ? c.code_point == U'_' || syntax::is_xid_start(c.code_point)
                     : syntax::is_xid_continue(c.code_point);
    if (!ok) return false;
    i += c.length;
  }
  return true;
}

// What the compiler's literal parser accepts: one literal token, perhaps negated.
bool is_literal_text(std::string_view text) {
  syntax::LexResult lexed = syntax::lex(text);
  if (lexed.error) return false;
  const syntax::TokenStream& ts = lexed.tokens;
  // `-1` passes as two tokens, a `-` and a literal. `1 2` fails because its first token is no `-`,
  // and empty text fails because it has no token.
  if (ts.size() == 1) return ts.is_literal(0);
  return ts.size() == 2 && ts.is_punct(0, '-') && ts.is_literal(1);
}

// Bounds-checked reads of the answer's bytes; a short read is a violation.
class AnswerReader {
 public:
  explicit AnswerReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  [[nodiscard]] size_t position() const { return pos_; }
  [[nodiscard]] bool at_end() const { return pos_ == bytes_.size(); }

  uint8_t u8() {
    // `need` does not return on a short read, so the access after it stays inside the answer.
    need(1);
    return bytes_[pos_++];
  }
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t{bytes_[pos_ + k]} << (8 * k);
    pos_ += 4;
    return v;
  }
  std::string_view text() {
    uint32_t len = u32();
    need(len);
    // The view points into the answer's own buffer and is valid only as long as that buffer is.
    std::string_view t(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
    pos_ += len;
    return t;
  }

 private:
  void need(size_t n) const {
    // Written as a subtraction because `pos_` stays within the size, so nothing can wrap; `pos_ +
    // n` could, for a length near 2^32 where `size_t` has 32 bits.
    if (bytes_.size() - pos_ < n) fail_check("record cut short", pos_);
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void check_output_records(std::span<const uint8_t> bytes, const InputShape& shape,
                          InputOrigin origin) {
  // Raw records may carry arbitrary bytes as names and literals, which a macro can pass on, so the
  // text itself is judged only for lexed input.
  const bool lexed = origin == InputOrigin::Lexed;
  AnswerReader in(bytes);
  auto span = [&] {
    size_t at = in.position();
    uint32_t resolution = in.u32();
    uint32_t position = in.u32();
    // The limit is included, since handle 0 is the call site and the input's own spans start at 1:
    // with 5 spans, 5 is in range and 6 is not. Tree and content handles start at 0, so their
    // limits are excluded.
    if (resolution > shape.spans || position > shape.spans) fail_check("span out of range", at);
  };
  // A count is enough to check the balance, because `GroupClose` carries no delimiter that would
  // have to match.
  size_t depth = 0;
  for (;;) {
    size_t at = in.position();
    switch (static_cast<OutputTag>(in.u8())) {
      case OutputTag::End:
        if (depth != 0) fail_check("End inside a group", at);
        // One `End` closes the whole answer. A roundtrip of several streams has one `End` for
        // each, so it is compared with the echo instead of being checked here.
        if (!in.at_end()) fail_check("bytes after End", in.position());
        return;
      case OutputTag::GroupOpen:
        if (in.u8() > kLastDelimiter) fail_check("bad delimiter", at);
        span();
        ++depth;
        break;
      case OutputTag::GroupClose:
        if (depth == 0) fail_check("GroupClose without a group", at);
        --depth;
        break;
      case OutputTag::Ident: {
        uint8_t raw = in.u8();
        if (raw > 1) fail_check("bad raw flag", at);
        span();
        std::string_view name = in.text();
        if (name.empty()) fail_check("empty identifier", at);
        if (lexed && !is_identifier(name, raw == 1)) fail_check("not an identifier", at);
        break;
      }
      case OutputTag::Punct:
        if (!is_punctuation(in.u8())) fail_check("bad punctuation character", at);
        if (in.u8() > kLastSpacing) fail_check("bad spacing", at);
        span();
        break;
      case OutputTag::Literal: {
        span();
        std::string_view text = in.text();
        if (text.empty()) fail_check("empty literal", at);
        if (lexed && !is_literal_text(text)) fail_check("literal the compiler cannot read", at);
        break;
      }
      case OutputTag::StringLiteral: {
        span();
        // Unlike a `Literal`, the text may be empty: it is the string's value without quotes, and
        // `""` has an empty one.
        std::string_view value = in.text();
        if (lexed && !is_valid_utf8(value)) fail_check("string value not UTF-8", at);
        break;
      }
      case OutputTag::InputTree:
        if (in.u32() >= shape.trees) fail_check("tree handle out of range", at);
        break;
      case OutputTag::InputContent:
        if (in.u32() >= shape.contents) fail_check("content handle out of range", at);
        break;
      default:
        fail_check("unknown output tag", at);
    }
  }
}

}  // namespace

void fail_check(std::string_view what, size_t at) {
  // The precision bounds the print, since a `string_view` need not end in a null byte.
  std::fprintf(stderr, "fuzz check failed: %.*s (at byte %zu of the answer)\n",
               static_cast<int>(what.size()), what.data(), at);
  std::abort();
}

void check_expansion(const CallResult& result, const InputShape& shape, InputOrigin origin) {
  std::string_view message(reinterpret_cast<const char*>(result.out.data), result.out.len);
  switch (result.status) {
    case VORNIX_STATUS_OUTPUT:
      check_output_records(result.bytes(), shape, origin);
      return;
    case VORNIX_STATUS_STOP:
      // `scan_input` lets through names and literals that are not UTF-8, so a message for raw
      // bytes is not held to it.
      if (origin == InputOrigin::Lexed && !is_valid_utf8(message)) {
        fail_check("stop message not UTF-8", 0);
      }
      return;
    case VORNIX_STATUS_INTERNAL:
      // Raw records can be well formed and still hold text that no lexer gives, so an internal
      // error counts as a failure only for lexed input.
      if (origin == InputOrigin::Lexed) {
        std::fprintf(stderr, "internal error on lexed input: %.*s\n",
                     static_cast<int>(message.size()), message.data());
        fail_check("internal error on input the compiler could send", 0);
      }
      return;
    default:
      fail_check("unknown status " + std::to_string(result.status), 0);
  }
}

namespace {

// Reads input records as src/wire.h defines them, writing the output records that read back to
// the same tokens (each with its first span handle).
class InputScanner {
 public:
  // Writes straight into `into`, which must outlive the scanner.
  InputScanner(std::span<const uint8_t> bytes, ScannedInput& into) : bytes_(bytes), out_(into) {}

  bool scan() {
    // Empty input is well formed and has no streams.
    while (pos_ < bytes_.size()) {
      if (!stream()) return false;
    }
    return true;
  }

 private:
  bool stream() {
    ++out_.shape.streams;
    ++out_.shape.contents;
    size_t depth = 0;
    for (;;) {
      uint8_t tag = 0;
      // Running out of bytes before `StreamEnd` makes the input malformed, even between two
      // complete records.
      if (!u8(tag)) return false;
      switch (static_cast<InputTag>(tag)) {
        case InputTag::StreamEnd:
          if (depth != 0) return false;
          echo(OutputTag::End);
          return true;
        case InputTag::GroupOpen: {
          uint8_t delimiter = 0;
          if (!u8(delimiter) || delimiter > kLastDelimiter) return false;
          echo(OutputTag::GroupOpen);
          echo(delimiter);
          // The whole group, its opening and its closing delimiter take one handle apiece.
          take_spans(3);
          ++out_.shape.contents;
          ++depth;
          break;
        }
        case InputTag::GroupClose:
          if (depth == 0) return false;
          --depth;
          echo(OutputTag::GroupClose);
          // Skips the tree count after the switch: the group was counted when it opened.
          continue;  // not a tree
        case InputTag::Ident: {
          uint8_t raw = 0;
          std::string_view name;
          // A name that starts with `r#` would state its rawness a second time beside the flag, so
          // it is refused. Whether the name is an identifier is not asked.
          if (!u8(raw) || raw > 1 || !text(name) || name.empty() || name.starts_with("r#")) {
            return false;
          }
          echo(OutputTag::Ident);
          echo(raw);
          // Input records carry no spans; the output record has them between the flag and the
          // name.
          take_spans(1);
          echo_text(name);
          break;
        }
        case InputTag::Punct: {
          uint8_t ch = 0;
          uint8_t spacing = 0;
          if (!u8(ch) || !u8(spacing) || !is_punctuation(ch) || spacing > kLastSpacing) {
            return false;
          }
          echo(OutputTag::Punct);
          echo(ch);
          echo(spacing);
          take_spans(1);
          break;
        }
        case InputTag::Literal: {
          std::string_view literal;
          if (!text(literal) || literal.empty()) return false;
          echo(OutputTag::Literal);
          take_spans(1);
          echo_text(literal);
          break;
        }
        default:
          return false;
      }
      ++out_.shape.trees;
    }
  }

  bool u8(uint8_t& v) {
    if (pos_ == bytes_.size()) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool text(std::string_view& t) {
    if (bytes_.size() - pos_ < 4) return false;
    uint32_t len = 0;
    for (int k = 0; k < 4; ++k) len |= uint32_t{bytes_[pos_ + k]} << (8 * k);
    pos_ += 4;
    // The length is compared with what is left after its own four bytes, before the view is made.
    if (bytes_.size() - pos_ < len) return false;
    t = {reinterpret_cast<const char*>(bytes_.data() + pos_), len};
    pos_ += len;
    return true;
  }

  void echo(uint8_t v) { out_.echo.push_back(v); }
  void echo(OutputTag t) { echo(static_cast<uint8_t>(t)); }
  void echo_u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) echo(static_cast<uint8_t>(v >> shift));
  }
  void echo_text(std::string_view t) {
    echo_u32(static_cast<uint32_t>(t.size()));
    out_.echo.insert(out_.echo.end(), t.begin(), t.end());
  }
  // The tree's spans take the next `n` handles; the first is the one its output record carries.
  void take_spans(uint32_t n) {
    // After 4 handles a group takes 5, 6 and 7, and its record carries 5 twice, as resolution and
    // as position. The next token then starts at 8.
    uint32_t first = out_.shape.spans + 1;
    echo_u32(first);
    echo_u32(first);
    out_.shape.spans += n;
  }

  std::span<const uint8_t> bytes_;
  ScannedInput& out_;
  size_t pos_ = 0;
};

}  // namespace

// When the input is not well formed, the shape and echo cover only what came before the fault and
// describe no complete input.
ScannedInput scan_input(std::span<const uint8_t> bytes) {
  ScannedInput scanned;
  scanned.well_formed = InputScanner(bytes, scanned).scan();
  return scanned;
}

}  // namespace vornix::fuzz
