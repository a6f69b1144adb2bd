#include "src/wire.h"

#include <cstring>

#include "src/wire_errors.h"
#include "syntax/text_view.h"

namespace vornix::wire {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::Span;
using syntax::Token;
using syntax::TokenIndex;
using syntax::TokenKind;
using syntax::TokenStream;

namespace {

// Token indices, text offsets and handles are 32-bit; below this size none of them can
// overflow (the text of a stream is at most the input plus two bytes per identifier record,
// and every record is longer than that).
constexpr size_t kMaxInputBytes = INT32_MAX;

// The most input bytes that a stream's first allocation is sized for.
constexpr size_t kReserveCap = size_t{1} << 20;

constexpr syntax::TextView kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

// A bounds-checked reader: a read that would run past the end gives false.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

  [[nodiscard]] bool at_end() const { return pos_ == bytes_.size(); }
  [[nodiscard]] size_t position() const { return pos_; }

  [[nodiscard]] bool u8(uint8_t& v) {
    if (bytes_.size() - pos_ < 1) return false;
    v = bytes_[pos_++];
    return true;
  }
  [[nodiscard]] bool u32(uint32_t& v) {
    if (bytes_.size() - pos_ < 4) return false;
    v = uint32_t{bytes_[pos_]} | uint32_t{bytes_[pos_ + 1]} << 8 |
        uint32_t{bytes_[pos_ + 2]} << 16 | uint32_t{bytes_[pos_ + 3]} << 24;
    pos_ += 4;
    return true;
  }
  // A u32 length followed by that many bytes.
  [[nodiscard]] bool text(syntax::TextView& v) {
    uint32_t len = 0;
    if (!u32(len) || bytes_.size() - pos_ < len) return false;
    v = {reinterpret_cast<const char*>(bytes_.data() + pos_), len};
    pos_ += len;
    return true;
  }

 private:
  ByteView bytes_;
  size_t pos_ = 0;
};

// Reads one stream's records up to its StreamEnd. Groups are tracked on an explicit stack, so
// nesting depth costs memory, never call depth.
class StreamReader {
 public:
  StreamReader(ByteReader& in, InputTrees& trees, uint32_t& next_span)
      : in_(in), trees_(trees), next_span_(next_span) {}

  // Empty on success, else what was wrong.
  [[nodiscard]] syntax::Text read(TokenStream& ts) {
    open_content();
    for (;;) {
      size_t at = in_.position();
      uint8_t tag = 0;
      if (!in_.u8(tag)) return fail(at, "stream ends without StreamEnd");
      switch (static_cast<InputTag>(tag)) {
        case InputTag::StreamEnd:
          if (!open_.empty()) return fail(at, "StreamEnd inside a group");
          close_content();
          return {};
        case InputTag::GroupOpen: {
          uint8_t delim = 0;
          if (!in_.u8(delim)) return fail(at, "truncated GroupOpen");
          if (delim > static_cast<uint8_t>(Delimiter::None)) return fail(at, "bad delimiter");
          Span whole = take_span();
          Span open = take_span();
          Span close = take_span();
          TokenIndex i = ts.open_group(static_cast<Delimiter>(delim), whole, open, close);
          ts.set_origin(i, add_tree());
          open_.push_back(i);
          open_content();
          break;
        }
        case InputTag::GroupClose:
          if (open_.empty()) return fail(at, "GroupClose without a group");
          ts.close_group(open_.back());
          open_.pop_back();
          close_content();
          break;
        case InputTag::Ident: {
          uint8_t raw = 0;
          syntax::TextView name;
          if (!in_.u8(raw) || !in_.text(name)) return fail(at, "truncated Ident");
          // A name spelled with the `r#` prefix would be taken for a raw identifier from here
          // on; the compiler never sends one, the flag says it.
          if (raw > 1 || name.empty() || name.starts_with("r#")) return fail(at, "bad Ident");
          if (raw) {
            scratch_.clear();
            scratch_.append("r#");
            scratch_.append(name);
            name = scratch_;
          }
          push_leaf(ts, [&](Span s) { ts.push_ident(name, s); });
          break;
        }
        case InputTag::Punct: {
          uint8_t ch = 0;
          uint8_t spacing = 0;
          if (!in_.u8(ch) || !in_.u8(spacing)) return fail(at, "truncated Punct");
          if (ch == 0 || kPunctChars.find(static_cast<char>(ch)) == syntax::TextView::npos ||
              spacing > static_cast<uint8_t>(Spacing::Joint)) {
            return fail(at, "bad Punct");
          }
          push_leaf(ts, [&](Span s) {
            ts.push_punct(static_cast<char>(ch), static_cast<Spacing>(spacing), s);
          });
          break;
        }
        case InputTag::Literal: {
          syntax::TextView text;
          if (!in_.text(text)) return fail(at, "truncated Literal");
          if (text.empty()) return fail(at, "empty Literal");
          push_leaf(ts, [&](Span s) { ts.push_literal(text, s); });
          break;
        }
        default:
          return unknown_tag_error(tag, at);
      }
    }
  }

 private:
  struct Level {
    uint32_t content;
    uint32_t trees;
  };

  Span take_span() { return Span::from_handle(next_span_++); }

  // Records the next tree's place in the innermost open content; returns its handle.
  uint32_t add_tree() {
    auto handle = static_cast<uint32_t>(trees_.content_of.size());
    trees_.content_of.push_back(levels_.back().content);
    trees_.place_in_content.push_back(levels_.back().trees++);
    return handle;
  }
  void open_content() {
    levels_.push_back({static_cast<uint32_t>(trees_.content_size.size()), 0});
    trees_.content_size.push_back(0);
  }
  void close_content() {
    trees_.content_size[levels_.back().content] = levels_.back().trees;
    levels_.pop_back();
  }

  template <class Push>
  void push_leaf(TokenStream& ts, Push push) {
    TokenIndex i = ts.size();
    push(take_span());
    ts.set_origin(i, add_tree());
  }

  static syntax::Text fail(size_t at, syntax::TextView what) { return error_at(what, at); }

  ByteReader& in_;
  InputTrees& trees_;
  uint32_t& next_span_;
  syntax::Vec<TokenIndex> open_;
  syntax::Vec<Level> levels_;
  syntax::Text scratch_;
};

// Writes records into `out`, growing it once per record rather than once per field.
class ByteWriter {
 public:
  explicit ByteWriter(syntax::Vec<uint8_t>& out) : out_(out) {}

  // A record of `size` bytes whose fields are written with the `put_` calls that follow.
  ByteWriter& record(OutputTag t, size_t size) {
    size_t at = out_.size();
    out_.resize(at + 1 + size);
    at_ = out_.data() + at;
    *at_++ = static_cast<uint8_t>(t);
    return *this;
  }
  ByteWriter& put_u8(uint8_t v) {
    *at_++ = v;
    return *this;
  }
  ByteWriter& put_u32(uint32_t v) {
    at_[0] = static_cast<uint8_t>(v);
    at_[1] = static_cast<uint8_t>(v >> 8);
    at_[2] = static_cast<uint8_t>(v >> 16);
    at_[3] = static_cast<uint8_t>(v >> 24);
    at_ += 4;
    return *this;
  }
  ByteWriter& put_span(Span s) { return put_u32(s.resolution).put_u32(s.position); }
  // A u32 length and the bytes; `record` must have counted both.
  ByteWriter& put_text(syntax::TextView t) {
    put_u32(static_cast<uint32_t>(t.size()));
    if (!t.empty()) std::memcpy(at_, t.data(), t.size());
    at_ += t.size();
    return *this;
  }

 private:
  syntax::Vec<uint8_t>& out_;
  uint8_t* at_ = nullptr;
};

constexpr size_t kSpanBytes = 8;
constexpr size_t kTextBytes = 4;  // plus the text

}  // namespace

DecodedInput read_input(ByteView bytes, size_t most_streams) {
  DecodedInput result;
  if (bytes.size() > kMaxInputBytes) {
    result.error = "input too large";
    return result;
  }
  ByteReader in(bytes);
  uint32_t next_span = 1;
  // What the streams' first allocations may be sized for, all together: twice the input, so
  // that a call's usual two streams (a small one, then a large one) are both sized at once,
  // while a run of empty streams is not given the rest of the input again and again.
  size_t reserve_left = 2 * bytes.size();
  while (!in.at_end()) {
    if (result.streams.size() == most_streams) {
      result.streams.clear();
      result.trees = {};
      result.error = too_many_streams_error(most_streams, in.position());
      result.too_many_streams = true;
      return result;
    }
    TokenStream& ts = result.streams.emplace_back();
    // Room for a typical stream at once rather than growing token by token: records average
    // more than four bytes a token and carry the tokens' text. Only a hint, capped so that a
    // huge input allocates no more than it uses.
    size_t rest = bytes.size() - in.position();
    if (rest > kReserveCap) rest = kReserveCap;
    if (rest > reserve_left) rest = reserve_left;
    reserve_left -= rest;
    ts.reserve(static_cast<uint32_t>(rest / 4), static_cast<uint32_t>(rest));
    result.error = StreamReader(in, result.trees, next_span).read(ts);
    if (!result.ok()) {
      result.streams.clear();
      result.trees = {};
      return result;
    }
  }
  return result;
}

namespace {

// The content that the trees from `i` on (up to `end`, the end of the enclosing group) make up
// as a whole, or kNoContent. Only a content's first tree starts a match, and a failed match
// stops at a tree that starts none, so every tree is looked at a bounded number of times.
constexpr uint32_t kNoContent = UINT32_MAX;

uint32_t whole_content_at(const TokenStream& ts, const InputTrees& trees, TokenIndex i,
                          TokenIndex end, TokenIndex& after) {
  auto handle_at = [&](TokenIndex j) { return ts.origin(j) - 1; };
  uint32_t first = handle_at(i);
  if (first >= trees.content_of.size() || trees.place_in_content[first] != 0) return kNoContent;
  uint32_t content = trees.content_of[first];
  uint32_t size = trees.content_size[content];
  TokenIndex j = i;
  for (uint32_t place = 0; place < size; ++place, j = ts.next_tree(j)) {
    if (j >= end || ts.origin(j) == 0) return kNoContent;
    uint32_t h = handle_at(j);
    if (h >= trees.content_of.size() || trees.content_of[h] != content ||
        trees.place_in_content[h] != place) {
      return kNoContent;
    }
  }
  after = j;
  return content;
}

}  // namespace

void write_output(const TokenStream& ts, const InputTrees* trees, syntax::Vec<uint8_t>& out) {
  ByteWriter w(out);
  // Enough for most outputs at once (a record with a span is at most 14 bytes before its text),
  // growing geometrically when several streams are written one after the other.
  size_t want = out.size() + 16 * static_cast<size_t>(ts.size()) + 1;
  if (want > out.capacity()) out.reserve(want > 2 * out.capacity() ? want : 2 * out.capacity());
  // Ends of the groups being written, innermost last.
  syntax::Vec<TokenIndex> ends;
  TokenIndex i = 0;
  for (;;) {
    while (!ends.empty() && ends.back() <= i) {
      w.record(OutputTag::GroupClose, 0);
      ends.pop_back();
    }
    if (i >= ts.size()) break;
    const Token& t = ts[i];
    if (t.origin != 0) {
      TokenIndex after = i;
      uint32_t content =
          trees ? whole_content_at(ts, *trees, i, ends.empty() ? ts.size() : ends.back(), after)
                : kNoContent;
      if (content != kNoContent) {
        w.record(OutputTag::InputContent, 4).put_u32(content);
        i = after;
        continue;
      }
      w.record(OutputTag::InputTree, 4).put_u32(t.origin - 1);
      i = ts.next_tree(i);
      continue;
    }
    switch (t.kind) {
      case TokenKind::Group:
        w.record(OutputTag::GroupOpen, 1 + kSpanBytes).put_u8(t.flags).put_span(t.span);
        ends.push_back(ts.group_end(i));
        break;
      case TokenKind::Ident: {
        bool raw = ts.is_raw_ident(i);
        syntax::TextView name = ts.text(i).substr(raw ? 2 : 0);
        w.record(OutputTag::Ident, 1 + kSpanBytes + kTextBytes + name.size())
            .put_u8(raw ? 1 : 0)
            .put_span(t.span)
            .put_text(name);
        break;
      }
      case TokenKind::Punct:
        w.record(OutputTag::Punct, 2 + kSpanBytes)
            .put_u8(static_cast<uint8_t>(t.ch))
            .put_u8(t.flags)
            .put_span(t.span);
        break;
      case TokenKind::Literal: {
        syntax::TextView text = ts.text(i);
        w.record(ts.literal_form(i) == syntax::LiteralForm::StringValue ? OutputTag::StringLiteral
                                                                        : OutputTag::Literal,
                 kSpanBytes + kTextBytes + text.size())
            .put_span(t.span)
            .put_text(text);
        break;
      }
    }
    ++i;
  }
  w.record(OutputTag::End, 0);
}

}  // namespace vornix::wire
