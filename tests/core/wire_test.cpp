// The byte format between the bridge and the core: what the deserializer builds (tokens,
// spans, origins), what the serializer writes back, and the rejection of malformed input.
//
// Output records are checked through a one-line dump: `(@1 ... )` for a group with its span,
// `name@4` (`r#name` when raw), `+@5` or `:J@5` for joint punctuation, `1u8@6` for a literal,
// `str<value>@0` for a string-value literal, `tree#3` for an input tree, `content#1` for an
// input content. A span prints as its
// handle when plain and `resolution:position` when located.

#include "src/wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/abi.h"
#include "syntax/span.h"
#include "syntax/token_stream.h"

namespace vornix::wire {
namespace {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::Span;
using syntax::TokenIndex;
using syntax::TokenStream;

// Builds input bytes record by record.
class Input {
 public:
  // Every record method hands back the builder by reference, so the case tables copy the finished
  // bytes out of a temporary before it is gone. The delimiter is not checked here: `open(4)` is
  // how a malformed case is made.
  Input& open(uint8_t delimiter) { return tag(InputTag::GroupOpen).byte(delimiter); }
  Input& close() { return tag(InputTag::GroupClose); }
  // The name is passed without its `r#`, which travels as the flag byte alone. A raw `type` takes
  // 10 bytes: tag, flag, four of length, four of name.
  Input& ident(std::string_view name, bool raw = false) {
    return tag(InputTag::Ident).byte(raw ? 1 : 0).text(name);
  }
  Input& punct(char ch, bool joint = false) {
    return tag(InputTag::Punct).byte(static_cast<uint8_t>(ch)).byte(joint ? 1 : 0);
  }
  Input& literal(std::string_view text) { return tag(InputTag::Literal).text(text); }
  Input& end() { return tag(InputTag::StreamEnd); }

  // Public so that the malformed cases can write wrong or cut-off records that the methods above
  // cannot form.
  Input& byte(uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  // Lowest byte first: 100 goes out as 100, 0, 0, 0.
  Input& u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
  }
  // The length counts bytes, not characters, so `größe` is written with length 7.
  Input& text(std::string_view t) {
    u32(static_cast<uint32_t>(t.size()));
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    return *this;
  }

  // A reference into the builder: it must not be used after the builder is gone, and later records
  // show through it.
  [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  Input& tag(InputTag t) { return byte(static_cast<uint8_t>(t)); }

  std::vector<uint8_t> bytes_;
};

// Reads output records into the dump form; a fault in the records shows in the dump as `!`.
class Dump {
 public:
  // Only a view is kept, so the bytes must outlive the reader. The dumps themselves are copies.
  explicit Dump(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // One dump per stream: a roundtrip writes one End-terminated stream per input stream.
  std::vector<std::string> streams() {
    // `stream` takes at least one byte whenever some are left, so this loop ends on faulty output
    // too. After a fault the next dump starts wherever reading stopped, so only the first `!`
    // tells something reliable.
    std::vector<std::string> out;
    while (pos_ < bytes_.size()) out.push_back(stream());
    return out;
  }

 private:
  std::string stream() {
    std::string out;
    // A close record does not say what it closes. The characters owed are stacked here, innermost
    // last, which also spares the reader any recursion on deep nesting.
    std::vector<char> closers;
    auto item = [&out](std::string s) {
      if (!out.empty()) out += ' ';
      out += s;
    };
    for (;;) {
      // Only an End record finishes a stream properly. Running out of bytes first is a fault, even
      // between two whole records.
      if (pos_ >= bytes_.size()) return out + " !truncated";
      switch (static_cast<OutputTag>(bytes_[pos_++])) {
        case OutputTag::End:
          // The stream ends here with groups still open. The mark is added and the dump returned
          // as usual, since the End record itself was read.
          if (!closers.empty()) item("!open");
          return out;
        case OutputTag::GroupOpen: {
          uint8_t d = u8();
          static constexpr std::string_view kOpen[] = {"(", "{", "[", "<none>"};
          static constexpr char kClose[] = {')', '}', ']', '>'};
          // Checked before `d` is used as an index, as both tables have four entries.
          if (d > 3) return out + " !delimiter";
          std::string s(kOpen[d]);
          item(s + span());
          closers.push_back(kClose[d]);
          break;
        }
        case OutputTag::GroupClose:
          // Without this test a stray close would read the back of an empty vector.
          if (closers.empty()) return out + " !close";
          item(std::string(1, closers.back()));
          closers.pop_back();
          break;
        case OutputTag::Ident: {
          bool raw = u8() != 0;
          // The record holds the span before the text, but the dump prints it after. Reading it
          // into a local first fixes the order; two reads within one `+` expression could run in
          // either order.
          std::string s = span();
          item((raw ? "r#" : "") + text() + s);
          break;
        }
        case OutputTag::Punct: {
          char ch = static_cast<char>(u8());
          bool joint = u8() != 0;
          item(std::string(1, ch) + (joint ? "J" : "") + span());
          break;
        }
        case OutputTag::Literal: {
          // Span first, then text, as for identifiers.
          std::string s = span();
          item(text() + s);
          break;
        }
        case OutputTag::StringLiteral: {
          std::string s = span();
          item("str<" + text() + ">" + s);
          // The value is printed bare, without escaping, so that a test sees exactly the bytes
          // that crossed.
          break;
        }
        case OutputTag::InputTree:
          item("tree#" + std::to_string(u32()));
          break;
        case OutputTag::InputContent:
          item("content#" + std::to_string(u32()));
          break;
        default:
          return out + " !tag";
      }
    }
  }

  // Past the end this gives 0 and leaves the position alone, so a record cut short reads as zeros
  // and the next turn of the loop in `stream` reports `!truncated`.
  uint8_t u8() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) v |= uint32_t{u8()} << shift;
    return v;
  }
  // Two numbers are read, resolution and then position. Equal ones print once: 4 and 4 give `@4`,
  // while 4 and 9 give `@4:9`.
  std::string span() {
    uint32_t r = u32();
    uint32_t p = u32();
    return "@" + (r == p ? std::to_string(r) : std::to_string(r) + ":" + std::to_string(p));
  }
  std::string text() {
    uint32_t len = u32();
    // Comparing with the bytes left, rather than adding `len` to the position, cannot overflow,
    // and the position never passes the size. On failure nothing is skipped.
    if (bytes_.size() - pos_ < len) return "!text";
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
    pos_ += len;
    return s;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// A buffer from the core, released on scope exit.
struct Buffer {
  // Starts out null and empty, so the destructor has a defined value to release even when a call
  // leaves it unfilled.
  VornixBuffer raw{nullptr, 0};
  ~Buffer() { vornix_macros_free(&raw); }
  // The view is valid only while this object lives, since the destructor releases the memory
  // behind it.
  [[nodiscard]] std::span<const uint8_t> bytes() const { return {raw.data, raw.len}; }
  [[nodiscard]] std::string text() const {
    return {reinterpret_cast<const char*>(raw.data), raw.len};
  }
};

// `status` decides which of the other two members is filled; the other one stays empty.
struct Roundtrip {
  int32_t status;
  std::vector<std::string> streams;  // on success
  std::string message;               // on failure
};

// The core uses one buffer for both answers: records when the status is VORNIX_STATUS_OUTPUT,
// otherwise the message as plain text. Both are copied into the result before `out` releases the
// buffer.
Roundtrip roundtrip(const std::vector<uint8_t>& input) {
  Buffer out;
  int32_t status = vornix_macros_roundtrip(input.data(), input.size(), &out.raw);
  if (status != VORNIX_STATUS_OUTPUT) return {status, {}, out.text()};
  return {status, Dump(out.bytes()).streams(), {}};
}

// Runs the serializer directly, without the C entry. With `trees` null it has no table of contents
// to consult, so unchanged trees are written one at a time.
std::string written(const TokenStream& ts, const InputTrees* trees = nullptr) {
  syntax::Vec<uint8_t> bytes;
  write_output(ts, trees, bytes);
  std::vector<std::string> streams = Dump(bytes).streams();
  EXPECT_EQ(streams.size(), 1u);
  // EXPECT_EQ does not stop the test, so the empty case still needs an answer here.
  return streams.empty() ? "" : streams[0];
}

// --- Every record kind through the roundtrip entry ------------------------------------------

struct RoundtripCase {
  const char* name;
  Input input;
  std::vector<std::string> expected;
};

// Span handles count up from 1 in input order. A group takes three (whole, open, close) and any
// other token one, which is why four nested opens show 1, 4, 7 and 10. The count does not restart
// with a stream: after `a@1` the brace takes 2 to 4, the comma 5 and the literal `2` in the last
// stream 6.
TEST(WireRoundtrip, RebuildsEveryTokenWithItsSpan) {
  const RoundtripCase cases[] = {
      {"empty stream", Input().end(), {""}},
      {"every delimiter, spans whole/open/close each, whole span written",
       Input().open(0).open(1).open(2).open(3).close().close().close().close().end(),
       {"(@1 {@4 [@7 <none>@10 > ] } )"}},
      {"identifiers, raw and plain",
       Input().ident("fn").ident("type", true).ident("_").ident("r").ident("self").end(),
       {"fn@1 r#type@2 _@3 r@4 self@5"}},
      {"spacing kept, every punctuation character",
       Input()
           .punct(':', true)
           .punct(':')
           .punct('=', true)
           .punct('>')
           .punct('\'', true)
           .ident("a")
           .punct('#')
           .punct('$')
           .punct('?')
           .end(),
       {":J@1 :@2 =J@3 >@4 'J@5 a@6 #@7 $@8 ?@9"}},
      {"literal kinds keep their source text",
       Input()
           .literal("1u8")
           .literal("0x_FFi64")
           .literal("1.5e-3f32")
           .literal("'\\n'")
           .literal("b'\\x7f'")
           .literal("\"a \\\"b\\\"\"")
           .literal("r#\"raw \" text\"#")
           .literal("br\"bytes\"")
           .literal("c\"cstr\"")
           .literal("-1")
           .end(),
       {"1u8@1 0x_FFi64@2 1.5e-3f32@3 '\\n'@4 b'\\x7f'@5 \"a \\\"b\\\"\"@6 r#\"raw \" text\"#@7 "
        "br\"bytes\"@8 c\"cstr\"@9 -1@10"}},
      {"non-ASCII text passes as bytes",
       Input().ident("größe").literal("\"ü\"").end(),
       {"größe@1 \"ü\"@2"}},
      {"handles run on across streams",
       Input().ident("a").end().open(1).punct(',').close().end().end().literal("2").end(),
       {"a@1", "{@2 ,@5 }", "", "2@6"}},
  };
  for (const RoundtripCase& c : cases) {
    Roundtrip r = roundtrip(c.input.bytes());
    // The status comes first with the core's message, because on failure the streams below are
    // just empty.
    EXPECT_EQ(r.status, VORNIX_STATUS_OUTPUT) << c.name << ": " << r.message;
    EXPECT_EQ(r.streams, c.expected) << c.name;
  }
}

TEST(WireRoundtrip, NoInputIsNoStreams) {
  Buffer out;
  // A null pointer is accepted when the length is 0. No bytes means no streams at all, unlike a
  // lone StreamEnd, which gives one empty stream.
  EXPECT_EQ(vornix_macros_roundtrip(nullptr, 0, &out.raw), VORNIX_STATUS_OUTPUT);
  EXPECT_EQ(out.raw.len, 0u);
}

TEST(WireRoundtrip, DeepNestingNeedsNoCallDepth) {
  constexpr int kDepth = 200000;
  Input in;
  // The remainder cycles through all four delimiters, so each kind is nested at depth.
  for (int i = 0; i < kDepth; ++i) in.open(static_cast<uint8_t>(i % 4));
  in.ident("x");
  for (int i = 0; i < kDepth; ++i) in.close();
  in.end();
  Buffer out;
  ASSERT_EQ(vornix_macros_roundtrip(in.bytes().data(), in.bytes().size(), &out.raw),
            VORNIX_STATUS_OUTPUT);
  // Group opens are 10 bytes, closes 1, the identifier 15, End 1.
  EXPECT_EQ(out.raw.len, kDepth * 11u + 15 + 1);
  std::vector<std::string> streams = Dump(out.bytes()).streams();
  ASSERT_EQ(streams.size(), 1u);
  // Each of the 200,000 groups takes three span handles, so the identifier gets 600,001.
  EXPECT_NE(streams[0].find("x@" + std::to_string(3 * kDepth + 1)), std::string::npos);
  // The input holds no `!`, so one in the dump can only be a fault mark.
  EXPECT_EQ(streams[0].find('!'), std::string::npos);
}

// --- Malformed input ------------------------------------------------------------------------

TEST(WireRoundtrip, RejectsMalformedInput) {
  // Where a record must be cut short or hold a bad field, its tag is written as a number: 1 opens
  // a group, 3 is an identifier, 4 punctuation, 5 a literal. The huge length would wrap around if
  // it were added to a position in 32 bits: 5 + 0xFFFFFFFF gives 4.
  const struct {
    const char* name;
    Input input;
  } cases[] = {
      {"no StreamEnd", Input().ident("a")},
      {"unknown tag", Input().byte(9).end()},
      {"delimiter out of range", Input().open(4).close().end()},
      {"truncated GroupOpen", Input().byte(1)},
      {"GroupClose at top level", Input().close().end()},
      {"StreamEnd inside a group", Input().open(0).end()},
      {"group left open at end of input", Input().open(0)},
      {"group closed in the next stream", Input().open(0).end().close().end()},
      {"raw flag out of range", Input().byte(3).byte(2).text("a").end()},
      {"empty identifier", Input().ident("").end()},
      {"name spelled with r#", Input().ident("r#m").end()},
      {"raw name spelled with r#", Input().ident("r#m", true).end()},
      {"length past the end", Input().byte(3).byte(0).u32(100).byte('a')},
      {"length cut short", Input().byte(3).byte(0).byte(1).byte(0)},
      {"huge length", Input().byte(5).u32(0xFFFFFFFF).byte('1').end()},
      {"not a punctuation character", Input().punct('a').end()},
      {"NUL punctuation", Input().punct('\0').end()},
      {"spacing out of range", Input().byte(4).byte('+').byte(2).end()},
      {"truncated Punct", Input().byte(4).byte('+')},
      {"empty literal", Input().literal("").end()},
      {"bytes after the last stream", Input().end().byte(3)},
  };
  for (const auto& c : cases) {
    Roundtrip r = roundtrip(c.input.bytes());
    EXPECT_EQ(r.status, VORNIX_STATUS_INTERNAL) << c.name;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(r.message.rfind("malformed input: ", 0), 0u) << c.name << ": " << r.message;

    // The macro entry reads the same way and must not get as far as the table.
    Buffer out;
    // Row 7 is the pattern helper, `kCleanPattern` in deep_inputs.h, which takes a single input
    // stream.
    EXPECT_EQ(vornix_macros_expand(7, c.input.bytes().data(), c.input.bytes().size(), &out.raw),
              VORNIX_STATUS_INTERNAL)
        << c.name;
  }
}

// Every prefix of a valid input is either whole streams or rejected, and no single byte
// changed anywhere makes the reader misbehave (run under the sanitizers, this is the check
// that nothing is read out of bounds).
TEST(WireRoundtrip, PrefixesAndChangedBytes) {
  Input in;
  // This first stream is 29 bytes long and the second adds 15, so the input is 44 bytes.
  in.ident("f").open(0).ident("x", true).punct(':', true).literal("1u8").close().end();
  size_t first_stream = in.bytes().size();
  in.open(3).open(1).close().close().literal("\"s\"").end();
  const std::vector<uint8_t>& full = in.bytes();

  for (size_t len = 0; len < full.size(); ++len) {
    std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<ptrdiff_t>(len));
    // Only the cuts at 0 and 29 fall between streams. Any other cut leaves a stream without its
    // StreamEnd.
    bool whole_streams = len == 0 || len == first_stream;
    EXPECT_EQ(roundtrip(prefix).status,
              whole_streams ? VORNIX_STATUS_OUTPUT : VORNIX_STATUS_INTERNAL)
        << "prefix of " << len;
  }
  for (size_t at = 0; at < full.size(); ++at) {
    // Small values stand in for other tags, flags and delimiters; 0x7f and 0x80 lie on either side
    // of the ASCII limit; 0xff in the top byte of a length makes it larger than the input.
    for (int value : {0, 1, 2, 3, 4, 5, 0x27, 0x7f, 0x80, 0xff}) {
      std::vector<uint8_t> changed = full;
      changed[at] = static_cast<uint8_t>(value);
      int32_t status = roundtrip(changed).status;
      // Either answer is right, as some changes leave valid input: clearing the colon's joint
      // flag, for one, only alters its spacing.
      EXPECT_TRUE(status == VORNIX_STATUS_OUTPUT || status == VORNIX_STATUS_INTERNAL)
          << at << " " << value;
    }
  }
}

TEST(WireRoundtrip, NullArguments) {
  uint8_t byte = 0;
  Buffer out;
  // Null is refused once the length says there is something to read.
  EXPECT_EQ(vornix_macros_roundtrip(nullptr, 1, &out.raw), VORNIX_STATUS_INTERNAL);
  // With no buffer there is nowhere to put a message, so the status alone reports the failure.
  EXPECT_EQ(vornix_macros_roundtrip(&byte, 1, nullptr), VORNIX_STATUS_INTERNAL);
  EXPECT_EQ(vornix_macros_expand(7, &byte, 1, nullptr), VORNIX_STATUS_INTERNAL);
  VornixBuffer empty{nullptr, 0};
  vornix_macros_free(&empty);
  vornix_macros_free(nullptr);
}

// --- What the deserializer builds -----------------------------------------------------------

TEST(WireRead, TreesInPreOrderAcrossStreamsWithSpansAndOrigins) {
  Input in;
  in.ident("a").open(0).punct('+').open(3).literal("1").close().close().end();
  in.ident("r", true).end();
  DecodedInput d = read_input(in.bytes());
  ASSERT_TRUE(d.ok()) << d.error;
  ASSERT_EQ(d.streams.size(), 2u);
  const TokenStream& s = d.streams[0];
  // Tokens lie flat in pre-order and a group's close takes no place of its own: `a`, `(`, `+`, the
  // undelimited group and `1` make five.
  ASSERT_EQ(s.size(), 5u);

  // Tree handles: a=0, (=1, +=2, <none>=3, 1=4, then r=5 in the next stream.
  for (uint32_t i = 0; i < s.size(); ++i) EXPECT_EQ(s.origin(i), i + 1) << i;
  // Token indices restart in each stream but tree handles do not. An origin is the handle plus
  // one, so `r`, tree 5, has origin 6 at index 0.
  EXPECT_EQ(d.streams[1].origin(0), 6u);

  EXPECT_EQ(s.span(0), Span::from_handle(1));
  EXPECT_EQ(s.delimiter(1), Delimiter::Parenthesis);
  EXPECT_EQ(s.span(1), Span::from_handle(2));
  EXPECT_EQ(s.open_span(1), Span::from_handle(3));
  EXPECT_EQ(s.close_span(1), Span::from_handle(4));
  // The end is the index just past the last token inside. Both groups end at 5, the stream's size,
  // because nothing follows the inner one.
  EXPECT_EQ(s.group_end(1), 5u);
  EXPECT_EQ(s.span(2), Span::from_handle(5));
  EXPECT_EQ(s.spacing(2), Spacing::Alone);
  EXPECT_EQ(s.delimiter(3), Delimiter::None);
  EXPECT_EQ(s.span(3), Span::from_handle(6));
  EXPECT_EQ(s.close_span(3), Span::from_handle(8));
  EXPECT_EQ(s.group_end(3), 5u);
  EXPECT_EQ(s.text(4), "1");
  EXPECT_EQ(s.span(4), Span::from_handle(9));

  // A raw identifier keeps its prefix inside the core.
  EXPECT_EQ(d.streams[1].text(0), "r#r");
  EXPECT_TRUE(d.streams[1].is_raw_ident(0));
  EXPECT_EQ(d.streams[1].span(0), Span::from_handle(10));
}

// --- What the serializer writes -------------------------------------------------------------

TEST(WireWrite, UnchangedTreesGoBackByHandle) {
  Input in;
  in.ident("f").open(0).ident("x").punct(',').ident("y").close().open(1).close().end();
  in.open(2).close().end();
  DecodedInput d = read_input(in.bytes());
  ASSERT_TRUE(d.ok()) << d.error;
  const TokenStream& s = d.streams[0];
  // Trees: f=0, (x, y)=1, x=2, ,=3, y=4, {}=5, then []=6. Contents: stream 0, (..) 1, {} 2,
  // stream 1 3, [] 4.
  ASSERT_EQ(d.trees.content_of, (syntax::Vec<uint32_t>{0, 0, 1, 1, 1, 0, 3}));
  // A tree's place counts its siblings only, not the tokens inside them: `{}` is token 5 but
  // stands at place 2, after `f` and the parentheses. Sizes count the same way, so stream 0 has
  // size 3.
  ASSERT_EQ(d.trees.place_in_content, (syntax::Vec<uint32_t>{0, 1, 0, 1, 2, 2, 0}));
  ASSERT_EQ(d.trees.content_size, (syntax::Vec<uint32_t>{3, 3, 0, 1, 0}));

  // Copied tokens keep their origins, which is what lets the serializer recognise them as input.
  auto range = [&](TokenIndex begin, TokenIndex end) {
    TokenStream out;
    out.append_range(s, begin, end);
    return out;
  };
  // A run goes out as one content when it starts at place 0 and goes on through the last tree of
  // that content. Tokens 0 to 4 lack the closing `{}` of stream 0, and tokens 1 to 5 lack `f`, so
  // both fall back to single trees.
  const struct {
    const char* name;
    TokenStream output;
    std::string expected;
  } cases[] = {
      {"the whole input stream", range(0, s.size()), "content#0"},
      {"part of it, tree by tree", range(0, 5), "tree#0 tree#1"},
      {"a run that is not a content's start", range(1, 6), "tree#1 tree#5"},
      {"a group's inside", range(2, 5), "content#1"},
      {"a group's inside twice",
       [&] {
         TokenStream out = range(2, 5);
         out.append_range(s, 2, 5);
         return out;
       }(),
       "content#1 content#1"},
      {"a group's inside in a new group",
       [&] {
         TokenStream out;
         TokenIndex g = out.open_group(Delimiter::Bracket, Span::from_handle(9));
         out.append_range(s, 2, 5);
         out.close_group(g);
         return out;
       }(),
       "[@9 content#1 ]"},
      {"a group's inside with more behind it",
       [&] {
         TokenStream out = range(2, 5);
         // The new token has no origin and gets a full record, but the complete run before it
         // still goes out as one content.
         out.push_punct(';', Spacing::Alone, Span::call_site());
         return out;
       }(),
       "content#1 ;@0"},
      {"the other stream", d.streams[1], "content#3"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.output, &d.trees), c.expected) << c.name;

  // Without the table, trees go back one by one.
  EXPECT_EQ(written(s), "tree#0 tree#1 tree#5");

  // Removing the comma rebuilds its group; what is left inside still goes by handle, but no
  // longer makes up the group's whole inside.
  TokenStream edited;
  syntax::Vec<bool> removed(s.size(), false);
  // Indexed by token: 3 is the comma between `x` and `y`.
  removed[3] = true;
  edited.append_range_except(s, {0, s.size()}, removed);
  // The group differs from the input, so its handle would bring the comma back. It is written out
  // with its own span, 2, and the stream can no longer go as `content#0` either.
  EXPECT_EQ(written(edited, &d.trees), "tree#0 (@2 tree#2 tree#4 ) tree#5");

  // A new span drops every origin.
  TokenStream respanned;
  respanned.append(s);
  // A handle would return the tree with its old spans, so every token has to be written in full to
  // carry the new one.
  respanned.respan_all(Span{4, 9});
  EXPECT_EQ(written(respanned, &d.trees), "f@4:9 (@4:9 x@4:9 ,@4:9 y@4:9 ) {@4:9 }");
}

TEST(WireWrite, BuiltTokens) {
  TokenStream ts;
  ts.push_ident("r#match", Span::call_site());
  ts.push_punct(':', Spacing::Joint, Span::from_handle(3));
  // This span and the next one are mirror images, `0:7` and `7:0`, so a serializer that swapped
  // resolution and position would be caught.
  ts.push_punct(':', Spacing::Alone, Span{0, 7});
  ts.push_literal("\"text\"", Span{7, 0});
  // A string value crosses as its value: the compiler does the quoting.
  ts.push_string_value("say \"hi\"\\n", Span::call_site());
  // Three different spans go in, but the record has room for the whole span alone, so the dump
  // shows 2 and neither 3 nor 4.
  auto g = ts.open_group(Delimiter::Bracket, Span::from_handle(2), Span::from_handle(3),
                         Span::from_handle(4));
  auto inner = ts.open_group(Delimiter::None, Span::call_site());
  ts.close_group(inner);
  ts.close_group(g);
  ts.push_ident("end", Span::from_handle(1));
  EXPECT_EQ(written(ts),
            "r#match@0 :J@3 :@0:7 \"text\"@7:0 str<say \"hi\"\\n>@0 [@2 <none>@0 > ] end@1");
  // An empty stream still writes its End record, since `written` expects exactly one stream.
  EXPECT_EQ(written(TokenStream()), "");
}

// --- The macro entry ------------------------------------------------------------------------

TEST(WireExpand, InputPassedThroughComesBackByHandle) {
  // `x y` is not one pattern, so the pattern cleaner gives it back as it came.
  Input in;
  in.ident("x").ident("y").end();
  Buffer out;
  ASSERT_EQ(vornix_macros_expand(7, in.bytes().data(), in.bytes().size(), &out.raw),
            VORNIX_STATUS_OUTPUT)
      << out.text();
  // The whole stream comes back as a single content, which shows that the origins survived the
  // trip through the macro.
  EXPECT_EQ(Dump(out.bytes()).streams(), std::vector<std::string>{"content#0"});
}

TEST(WireExpand, CompileErrorsCarryTheirMessageAsAStringValue) {
  Input in;
  // The first StreamEnd is the attribute's empty argument list. An attribute macro takes two
  // streams, and the item `fn main() {}` is the second.
  in.end().ident("fn").ident("main").open(0).close().open(1).close().end();
  Buffer out;
  // A compile error is ordinary output made of tokens, so the status is the same as for a
  // successful expansion.
  ASSERT_EQ(vornix_macros_expand(4, in.bytes().data(), in.bytes().size(), &out.raw),
            VORNIX_STATUS_OUTPUT)
      << out.text();
  std::vector<std::string> streams = Dump(out.bytes()).streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_NE(streams[0].find("str<The #[vornix::main] macro requires rt or rt-multi-thread.>@0"),
            std::string::npos)
      << streams[0];
  // An item handed back unchanged would show up as a content or as trees, so neither kind of
  // handle may appear.
  EXPECT_EQ(streams[0].find("content#"), std::string::npos) << "the item must be gone";
  EXPECT_EQ(streams[0].find("tree#"), std::string::npos) << "the item must be gone";
}

}  // namespace
}  // namespace vornix::wire
