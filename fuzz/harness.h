#pragma once

// What every fuzz target shares: source text turned into the input of one macro call, sent as
// the compiler's bridge would send it, and the call through the C entry point.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "src/abi.h"
#include "src/wire.h"
#include "syntax/token_stream.h"

namespace vornix::fuzz {

// How the groups of lexed source are sent. The compiler sends a macro_rules fragment (`$e`,
// `$t:ty`) as a group without delimiters, which the parsers must read through; sending every
// parenthesised group that way puts such groups everywhere a parenthesis can stand.
enum class GroupSending : uint8_t { AsLexed, ParenthesesUndelimited };

// How far the handles of one call's input reach: tree handles are below `trees`, content
// handles below `contents`, span handles at most `spans` (0 being the call site).
struct InputShape {
  uint32_t streams = 0;
  uint32_t trees = 0;
  uint32_t spans = 0;
  uint32_t contents = 0;
};

// The input records of one call (src/wire.h), built stream by stream.
class WireInput {
 public:
  void add_stream(const syntax::TokenStream& ts, GroupSending sending);

  [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }
  [[nodiscard]] const InputShape& shape() const { return shape_; }

 private:
  void put_u8(uint8_t v) { bytes_.push_back(v); }
  void put_tag(wire::InputTag t) { put_u8(static_cast<uint8_t>(t)); }
  void put_text(std::string_view text);

  std::vector<uint8_t> bytes_;
  InputShape shape_;
};

// The input streams that macro `macro_index` gets for the lexed file `file`. A function-like
// macro gets the whole file. An attribute macro is invoked by the file's first top-level
// attribute `#[...]`: its arguments are the inside of that attribute's last group, and its item
// is whatever comes before the attribute and, after it, everything up to the item's end (the
// first top-level `;` or brace group). A file without an attribute is all item.
[[nodiscard]] std::vector<syntax::TokenStream> macro_inputs(uint32_t macro_index,
                                                            const syntax::TokenStream& file);

// The result of one call, with the buffer released on destruction.
struct [[nodiscard]] CallResult {
  int32_t status = -1;
  VornixBuffer out{nullptr, 0};

  CallResult() = default;
  CallResult(const CallResult&) = delete;
  CallResult& operator=(const CallResult&) = delete;
  ~CallResult() { vornix_macros_free(&out); }

  [[nodiscard]] std::span<const uint8_t> bytes() const { return {out.data, out.len}; }
};

// The one place that calls the C entry points.
void call_expand(uint32_t macro_index, std::span<const uint8_t> input, CallResult& result);
void call_roundtrip(std::span<const uint8_t> input, CallResult& result);

}  // namespace vornix::fuzz
