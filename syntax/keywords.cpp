// Which words are keywords. The parsers ask this of nearly every identifier they meet, so it
// lives with the per-token code, which the crate's build optimises, rather than with the
// parsers, which it does not.

#include "syntax/keywords.h"

#include <cstring>

#include "syntax/text_view.h"

namespace syntax {

namespace {

// Strict and reserved keywords of the 2018 and later editions, less `try`: code of the 2015
// edition still calls `try!(...)`, and a later edition's compiler rejects it on its own.
constexpr TextView kKeywords[] = {
    "as",    "async",  "await",    "break",   "const", "continue", "crate", "dyn",    "else",
    "enum",  "extern", "false",    "fn",      "for",   "if",       "impl",  "in",     "let",
    "loop",  "match",  "mod",      "move",    "mut",   "pub",      "ref",   "return", "self",
    "Self",  "static", "struct",   "super",   "trait", "true",     "type",  "unsafe", "use",
    "where", "while",  "abstract", "become",  "box",   "do",       "final", "macro",  "override",
    "priv",  "typeof", "unsized",  "virtual", "yield", "_",
};

constexpr size_t kLongestKeyword = 8;
static_assert(
    [] {
      for (TextView k : kKeywords) {
        if (k.empty() || k.size() > kLongestKeyword) return false;
      }
      return true;
    }(),
    "every keyword is one to kLongestKeyword characters");

}  // namespace

bool is_keyword(TextView word) {
  // Most identifiers are longer than any keyword, or differ in length or first letter from all
  // but a few.
  if (word.empty() || word.size() > kLongestKeyword) return false;
  for (TextView k : kKeywords) {
    if (k.size() == word.size() && k[0] == word[0] &&
        std::memcmp(k.data(), word.data(), k.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool is_path_keyword(TextView word) {
  return word == "crate" || word == "self" || word == "Self" || word == "super";
}

}  // namespace syntax
