/*
 * Decides whether printed text still holds the tokens it came from, by lexing it and comparing two
 * flat lists. Both the original range and the lexed text go through `flatten_tokens`, which turns
 * nested groups into open and close tokens and brings both sides to one spelling and spacing, so a
 * plain walk by index finds the first difference. `file_tokens` prepares the same comparison for a
 * whole file: its seams are meant as the `loose` argument of `print_mismatch`.
 */
#include "tools/print_check.h"

#include <cstdint>
#include <vector>

#include "syntax/lexer.h"

namespace vornix::tool {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::TokenIndex;
using syntax::TokenKind;
using syntax::TokenRange;
using syntax::TokenStream;

namespace {

// One token of a stream with its groups' delimiters as tokens of their own and the groups
// without delimiters left out.
struct FlatToken {
  enum class Kind : uint8_t { Open, Close, Ident, Literal, Punct } kind;
  std::string text;
  Spacing spacing = Spacing::Alone;
  bool loose = false;  // spacing not compared
};

// Not symmetric: `loose` is read from `want` alone, as the lexed side is flattened without loose
// tokens.
bool same(const FlatToken& want, const FlatToken& got) {
  return want.kind == got.kind && want.text == got.text &&
         (want.loose || want.spacing == got.spacing);
}

std::vector<FlatToken> flatten_tokens(const TokenStream& ts, TokenRange range,
                                      std::span<const TokenIndex> loose) {
  std::vector<FlatToken> out;
  size_t next_loose = 0;
  std::vector<std::pair<TokenIndex, Delimiter>> open;  // visible groups: end, delimiter
  for (TokenIndex i = range.begin;; ++i) {
    // Closes before the end test, so groups that reach the end of the range get their close token
    // too. Several can end at one index: in `f(())` both close at i = 3.
    while (!open.empty() && open.back().first <= i) {
      out.push_back({FlatToken::Kind::Close, std::string(1, close_char(open.back().second))});
      open.pop_back();
    }
    if (i >= range.end) break;
    switch (ts.kind(i)) {
      case TokenKind::Group:
        if (ts.delimiter(i) != Delimiter::None) {
          out.push_back({FlatToken::Kind::Open, std::string(1, open_char(ts.delimiter(i)))});
          open.emplace_back(ts.group_end(i), ts.delimiter(i));
        }
        break;
      case TokenKind::Ident:
        out.push_back({FlatToken::Kind::Ident, std::string(ts.text(i))});
        break;
      case TokenKind::Punct:
        while (next_loose < loose.size() && loose[next_loose] < i) ++next_loose;
        // `next_loose` only moves forward, which is why `loose` must be in increasing order; a
        // repeated index does no harm.
        out.push_back({FlatToken::Kind::Punct, std::string(1, ts.punct_char(i)), ts.spacing(i),
                       next_loose < loose.size() && loose[next_loose] == i});
        break;
      case TokenKind::Literal: {
        std::string text = ts.literal_form(i) == syntax::LiteralForm::StringValue
                               ? std::string(syntax::quote_string_literal(ts.text(i)))
                               : std::string(ts.text(i));
        // The lexer reads `-1` as two tokens, so the literal is split to match.
        if (text.starts_with('-')) {
          out.push_back({FlatToken::Kind::Punct, "-"});
          text.erase(0, 1);
        }
        out.push_back({FlatToken::Kind::Literal, std::move(text)});
        break;
      }
    }
  }
  // Spacing counts only between two punctuation tokens.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].kind != FlatToken::Kind::Punct) continue;
    bool punct_follows = i + 1 < out.size() && out[i + 1].kind == FlatToken::Kind::Punct;
    bool comment =
        out[i].text == "/" && punct_follows && (out[i + 1].text == "/" || out[i + 1].text == "*");
    // Reads the spacing of the `'` before the loop reaches it. In `&'a` the `&` must still see a
    // joint `'`, which its own turn then resets to alone because a name follows; walking backwards
    // would miss the lifetime.
    bool lifetime = punct_follows && out[i + 1].text == "'" &&
                    out[i + 1].spacing == Spacing::Joint && i + 2 < out.size() &&
                    out[i + 2].kind == FlatToken::Kind::Ident;
    if (!punct_follows || comment || lifetime) out[i].spacing = Spacing::Alone;
  }
  return out;
}

std::string describe(const FlatToken& t) {
  std::string text = "`" + t.text + "`";
  if (t.kind == FlatToken::Kind::Punct && t.spacing == Spacing::Joint) text += " (joint)";
  return text;
}

}  // namespace

std::optional<std::string> print_mismatch(const TokenStream& ts, TokenRange range,
                                          std::string_view printed,
                                          std::span<const TokenIndex> loose) {
  syntax::LexResult lexed = syntax::lex(printed);
  if (lexed.error) return "the text does not lex: " + std::string(lexed.error->message);
  std::vector<FlatToken> want = flatten_tokens(ts, range, loose);
  std::vector<FlatToken> got = flatten_tokens(lexed.tokens, {0, lexed.tokens.size()}, {});
  // Runs to the longer list, so missing and surplus tokens both count as differences. The reported
  // index counts flat tokens, not positions in `ts`.
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    if (i < want.size() && i < got.size() && same(want[i], got[i])) continue;
    std::string message = "token " + std::to_string(i) + ": expected ";
    message += i < want.size() ? describe(want[i]) : "the end";
    message += ", the text has ";
    message += i < got.size() ? describe(got[i]) : "the end";
    return message;
  }
  return std::nullopt;
}

FileTokens file_tokens(const TokenStream& file, std::span<const TreeReplacement> replacements) {
  FileTokens out{splice_trees(file, replacements), {}};
  // Whole trees are replaced, so every token after a replacement moves by the same amount.
  int64_t shift = 0;
  // Needs replacements in file order, since `shift` sums the earlier ones. Replacing [2, 5) with 7
  // tokens gives seams 1 and 8 and a shift of 4, so a next range starting at 6 begins at 10 in the
  // result.
  for (const TreeReplacement& r : replacements) {
    auto begin = static_cast<TokenIndex>(r.range.begin + shift);
    if (begin > 0) out.seams.push_back(begin - 1);
    if (!r.with->empty()) out.seams.push_back(begin + r.with->size() - 1);
    shift +=
        static_cast<int64_t>(r.with->size()) - static_cast<int64_t>((r.range.end - r.range.begin));
  }
  return out;
}

}  // namespace vornix::tool
