/*
 * Turns lexed source into the record bytes of one macro call and makes that call. macro_inputs
 * cuts a file into the streams a macro takes, add_stream appends each to one byte buffer while
 * counting in shape_ what it writes, and call_expand or call_roundtrip passes the bytes to the C
 * entry point. Output handles are later checked against those counts, so a record and its count
 * have to change together.
 */
#include "fuzz/harness.h"

#include "src/lib.h"

namespace vornix::fuzz {

using syntax::Delimiter;
using syntax::TokenIndex;
using syntax::TokenKind;
using syntax::TokenStream;

namespace {

using wire::InputTag;

// A tree spans three handles when it is a group (whole, open, close), one otherwise.
constexpr uint32_t kGroupSpanHandles = 3;

}  // namespace

void WireInput::put_text(std::string_view text) {
  // The length goes first as four bytes, lowest first: `abc` is sent as 3, 0, 0, 0 and then its
  // characters.
  auto len = static_cast<uint32_t>(text.size());
  for (int shift = 0; shift < 32; shift += 8) put_u8(static_cast<uint8_t>(len >> shift));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void WireInput::add_stream(const TokenStream& ts, GroupSending sending) {
  // The counts run on over the streams added. A stream takes a content handle just as a group
  // does, so `f(a)` adds 3 trees, 5 spans (1 + 3 + 1) and 2 contents.
  ++shape_.streams;
  ++shape_.contents;
  // Ends of the groups being written, innermost last: no recursion, however deep the nesting.
  std::vector<TokenIndex> ends;
  for (TokenIndex i = 0;; ++i) {
    // A loop, because several groups can end at one index, as in `((a))`; it runs before the size
    // test so that groups reaching the stream's end are closed too.
    while (!ends.empty() && ends.back() == i) {
      put_tag(InputTag::GroupClose);
      ends.pop_back();
    }
    if (i == ts.size()) break;
    ++shape_.trees;
    switch (ts.kind(i)) {
      case TokenKind::Group: {
        Delimiter d = ts.delimiter(i);
        if (sending == GroupSending::ParenthesesUndelimited && d == Delimiter::Parenthesis) {
          d = Delimiter::None;
        }
        put_tag(InputTag::GroupOpen);
        put_u8(static_cast<uint8_t>(d));
        ends.push_back(ts.group_end(i));
        shape_.spans += kGroupSpanHandles;
        ++shape_.contents;
        // Skips the single span counted below; the next index is the first token inside the group.
        continue;
      }
      case TokenKind::Ident: {
        bool raw = ts.is_raw_ident(i);
        put_tag(InputTag::Ident);
        put_u8(raw ? 1 : 0);
        put_text(ts.text(i).substr(raw ? 2 : 0));
        break;
      }
      case TokenKind::Punct:
        put_tag(InputTag::Punct);
        put_u8(static_cast<uint8_t>(ts.punct_char(i)));
        put_u8(static_cast<uint8_t>(ts.spacing(i)));
        break;
      case TokenKind::Literal:
        put_tag(InputTag::Literal);
        // The compiler sends a literal's source text; a value made by the lexer goes quoted.
        put_text(ts.literal_form(i) == syntax::LiteralForm::StringValue
                     ? syntax::quote_string_literal(ts.text(i))
                     : syntax::Text(ts.text(i)));
        break;
    }
    ++shape_.spans;
  }
  put_tag(InputTag::StreamEnd);
}

namespace {

bool is_attribute_start(const TokenStream& ts, TokenIndex i) {
  return ts.is_punct(i, '#') && i + 1 < ts.size() && ts.is_group(i + 1) &&
         ts.delimiter(i + 1) == Delimiter::Bracket;
}

// One past the item that starts at `i`: its first top-level `;` or brace group, or the end.
TokenIndex end_of_item(const TokenStream& ts, TokenIndex i) {
  // Stepping by whole trees keeps the `;` inside `[u8; 4]` from ending the item.
  while (i < ts.size()) {
    if (ts.is_punct(i, ';')) return i + 1;
    if (ts.is_group(i) && ts.delimiter(i) == Delimiter::Brace) return ts.next_tree(i);
    i = ts.next_tree(i);
  }
  return i;
}

}  // namespace

std::vector<TokenStream> macro_inputs(uint32_t macro_index, const TokenStream& file) {
  std::vector<TokenStream> inputs;
  if (macro_index < kMacroTable.size() &&
      kMacroTable[macro_index].kind == MacroKind::FunctionLike) {
    inputs.emplace_back().append(file);
    return inputs;
  }
  inputs.resize(2);
  TokenStream& args = inputs[0];
  TokenStream& item = inputs[1];
  TokenIndex attribute = 0;
  while (attribute < file.size() && !is_attribute_start(file, attribute)) {
    attribute = file.next_tree(attribute);
  }
  if (attribute == file.size()) {
    item.append(file);
    return inputs;
  }
  TokenIndex bracket = attribute + 1;
  // Finds the last tree inside the brackets. In `#[test(flavor = "local")]` it is the
  // parenthesised group, whose inside becomes the arguments; in `#[test]` it is an identifier and
  // the arguments stay empty.
  TokenIndex last = syntax::kNoToken;
  for (TokenIndex i = bracket + 1; i < file.group_end(bracket); i = file.next_tree(i)) last = i;
  if (last != syntax::kNoToken && file.is_group(last) && file.delimiter(last) != Delimiter::None) {
    args.append_range(file, last + 1, file.group_end(last));
  }
  TokenIndex after = file.group_end(bracket);
  item.append_range(file, 0, attribute);
  item.append_range(file, after, end_of_item(file, after));
  return inputs;
}

void call_expand(uint32_t macro_index, std::span<const uint8_t> input, CallResult& result) {
  // Needs a fresh CallResult: the entry point resets `out` without freeing what an earlier call
  // left there.
  result.status = vornix_macros_expand(macro_index, input.data(), input.size(), &result.out);
}

void call_roundtrip(std::span<const uint8_t> input, CallResult& result) {
  result.status = vornix_macros_roundtrip(input.data(), input.size(), &result.out);
}

}  // namespace vornix::fuzz
