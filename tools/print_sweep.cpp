// print-sweep: a maintainer's check of the printer on real code. For every file given, expands
// each annotated item as vornix-expand would, nested items included, and checks that the printed
// text lexes back to exactly the tokens: of each expansion as its macro wrote it (what the
// compiler receives from that step), and of the whole file as file mode prints it (the file's
// tokens with each outermost item replaced by its final text). Prints each failure and a
// summary; exits 1 on any failure.
//
// The patterns of the file's `match` arms go through `select_priv_clean_pattern` and are checked
// the same way.
//
// It also counts the `#[vornix::main]` and `#[vornix::test]` attributes left as written in the
// final text (in macro bodies and other places the compiler does not expand), and with `--left`
// prints each with the tokens before the group it stands in.
//
//   print-sweep [--left] FILE...    (scripts/print-sweep.py prepares annotated copies)

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/lib.h"
#include "syntax/lexer.h"
#include "tools/expand_items.h"
#include "tools/file_text.h"
#include "tools/pretty_print.h"
#include "tools/print_check.h"
#include "tools/token_origins.h"

namespace {

struct Counts {
  uint64_t files = 0;
  uint64_t unlexed = 0;
  uint64_t expansions = 0;
  uint64_t nested = 0;
  uint64_t stopped = 0;
  uint64_t failures = 0;
  uint64_t file_failures = 0;
  uint64_t patterns = 0;
  uint64_t pattern_failures = 0;
  uint64_t left = 0;
};

// `#[vornix::main]` or `#[vornix::test]` at `i`.
bool annotation_at(const syntax::TokenStream& ts, syntax::TokenIndex i, syntax::TokenIndex end) {
  if (i + 5 >= end || !ts.is_punct(i, '#') || !ts.is_group(i + 1) ||
      ts.delimiter(i + 1) != syntax::Delimiter::Bracket) {
    return false;
  }
  return ts.is_ident(i + 2, "vornix") && ts.is_punct(i + 3, ':') && ts.is_punct(i + 4, ':') &&
         (ts.is_ident(i + 5, "main") || ts.is_ident(i + 5, "test"));
}

// Up to three trees before the group `trees.back()` opens, as text.
std::string context_of(const syntax::TokenStream& ts,
                       const std::vector<syntax::TokenIndex>& trees) {
  std::string text;
  for (size_t k = trees.size() - 1, n = 0; k-- > 0 && n < 3; ++n) {
    syntax::TokenIndex t = trees[k];
    std::string word =
        ts.is_group(t) ? std::string("(..)") : std::string(syntax::to_source(ts, t, t + 1));
    if (!text.empty()) word += ' ';
    text.insert(0, word);
  }
  return "`" + text + " {..}`";
}

// Counts (and with `print` shows) the annotations in the trees of `range`, skipping `skip`.
void count_left(const char* file, const syntax::TokenStream& ts, syntax::TokenRange range,
                const std::vector<syntax::TokenRange>& skip, bool print, Counts& counts) {
  // The trees seen so far in each enclosing group, the outermost first.
  std::vector<std::vector<syntax::TokenIndex>> levels(1);
  std::vector<syntax::TokenIndex> open;
  size_t next_skip = 0;
  for (syntax::TokenIndex i = range.begin; i < range.end;) {
    while (!open.empty() && ts.group_end(open.back()) <= i) {
      open.pop_back();
      levels.pop_back();
    }
    if (next_skip < skip.size() && skip[next_skip].begin == i) {
      i = skip[next_skip++].end;
      continue;
    }
    if (annotation_at(ts, i, range.end)) {
      ++counts.left;
      if (print) {
        std::cout << file << ": left as written in "
                  << (open.empty() ? "the top level" : context_of(ts, levels[levels.size() - 2]))
                  << "\n";
      }
    }
    levels.back().push_back(i);
    if (ts.is_group(i)) {
      open.push_back(i);
      levels.emplace_back();
    }
    ++i;
  }
}

// False (and the fault reported) when the printed text of `ts` reads differently.
bool check(const char* file, const vornix::tool::ItemExpansion& item,
           const syntax::TokenStream& ts) {
  syntax::TokenRange all{0, ts.size()};
  std::string printed = vornix::tool::pretty_print(ts, all);
  std::optional<std::string> mismatch = vornix::tool::print_mismatch(ts, all, printed);
  if (!mismatch) return true;
  std::cout << file << ": the expansion of the item at token " << item.invocation.replaced.begin
            << (item.within ? " (nested)" : "") << ": " << *mismatch << "\n";
  return false;
}

// The pattern of each arm of the `match` whose arms are the group `arms`: the trees before each
// `=>` (and its guard) at the group's level, after the previous arm's `,` or block and the arm's
// attributes.
std::vector<syntax::TokenRange> arm_patterns(const syntax::TokenStream& ts,
                                             syntax::TokenIndex arms) {
  std::vector<syntax::TokenRange> found;
  syntax::TokenIndex end = ts.group_end(arms);
  syntax::TokenIndex start = arms + 1;
  bool in_pattern = true;
  for (syntax::TokenIndex i = arms + 1; i < end;) {
    syntax::TokenIndex next = ts.next_tree(i);
    if (in_pattern && ts.is_punct(i, '=') && ts.spacing(i) == syntax::Spacing::Joint &&
        next < end && ts.is_punct(next, '>')) {
      // Without the arm's attributes and its guard.
      while (start + 1 < i && ts.is_punct(start, '#') && ts.is_group(start + 1)) {
        start = ts.next_tree(start + 1);
      }
      syntax::TokenIndex stop = start;
      while (stop < i && !ts.is_ident(stop, "if")) stop = ts.next_tree(stop);
      found.push_back({start, stop});
      in_pattern = false;
      i = next + 1;
      // An arm that is a block ends with it.
      if (i < end && ts.is_group(i) && ts.delimiter(i) == syntax::Delimiter::Brace) {
        i = ts.next_tree(i);
        if (i < end && ts.is_punct(i, ',')) i = ts.next_tree(i);
        start = i;
        in_pattern = true;
      }
      continue;
    }
    if (!in_pattern && ts.is_punct(i, ',')) {
      start = next;
      in_pattern = true;
    }
    i = next;
  }
  return found;
}

void sweep_patterns(const char* path, const syntax::TokenStream& file, Counts& counts) {
  static const auto kClean = static_cast<uint32_t>(vornix::find_macro("select_priv_clean_pattern"));
  for (syntax::TokenIndex i = 0; i < file.size(); ++i) {
    if (!file.is_ident(i, "match")) continue;
    // The arms are the first brace group after `match` at its level.
    syntax::TokenIndex end = file.size();
    syntax::TokenIndex arms = file.next_tree(i);
    while (arms < end &&
           !(file.is_group(arms) && file.delimiter(arms) == syntax::Delimiter::Brace) &&
           !file.is_punct(arms, ';')) {
      arms = file.next_tree(arms);
    }
    if (arms >= end || !file.is_group(arms)) continue;
    for (syntax::TokenRange pattern : arm_patterns(file, arms)) {
      if (pattern.empty()) continue;
      ++counts.patterns;
      std::vector<syntax::TokenStream> inputs(1);
      inputs[0].append_range(file, pattern.begin, pattern.end);
      vornix::Expansion expansion = vornix::expand(kClean, inputs);
      if (expansion.stop) continue;
      syntax::TokenRange all{0, expansion.tokens.size()};
      std::string printed = vornix::tool::pretty_print(expansion.tokens, all);
      if (std::optional<std::string> mismatch =
              vornix::tool::print_mismatch(expansion.tokens, all, printed)) {
        ++counts.pattern_failures;
        std::cout << path << ": the pattern at token " << pattern.begin << ": " << *mismatch
                  << "\n";
      }
    }
  }
}

void sweep(const char* path, bool print_left, Counts& counts) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ++counts.files;
  syntax::SourceMap map(path);
  syntax::LexResult file = syntax::lex(text, map);
  if (file.error) {
    ++counts.unlexed;
    std::cout << path << ": does not lex: " << file.error->message << "\n";
    return;
  }
  vornix::tool::stamp_as_input(file.tokens);
  std::vector<vornix::tool::ItemExpansion> items =
      vornix::tool::expand_items(file.tokens, "", vornix::tool::Runtime::Multi);
  std::vector<syntax::TokenRange> replaced;
  for (const vornix::tool::ItemExpansion& item : items) {
    if (item.within) continue;
    replaced.push_back(item.invocation.replaced);
    const syntax::TokenStream& out = item.output();
    count_left(path, out, {0, out.size()}, {}, print_left, counts);
  }
  count_left(path, file.tokens, {0, file.tokens.size()}, replaced, print_left, counts);
  for (const vornix::tool::ItemExpansion& item : items) {
    ++counts.expansions;
    if (item.within) ++counts.nested;
    if (item.beyond_limit || item.expansion.stop) {
      ++counts.stopped;
      continue;
    }
    if (!check(path, item, item.expansion.tokens)) ++counts.failures;
  }
  sweep_patterns(path, file.tokens, counts);
  // The whole text of file mode.
  vornix::tool::SourceView view(map);
  std::vector<vornix::tool::PrintedItem> printed;
  std::vector<vornix::tool::TreeReplacement> replacements;
  for (const vornix::tool::ItemExpansion& item : items) {
    if (item.within) continue;
    printed.push_back(
        {vornix::tool::range_bytes(view, file.tokens, item.invocation.replaced), &item.output()});
    replacements.push_back({item.invocation.replaced, &item.output()});
  }
  vornix::tool::FileTokens expected = vornix::tool::file_tokens(file.tokens, replacements);
  std::string whole = vornix::tool::replace_items(map.text(), printed);
  if (std::optional<std::string> mismatch = vornix::tool::print_mismatch(
          expected.tokens, {0, expected.tokens.size()}, whole, expected.seams)) {
    ++counts.file_failures;
    std::cout << path << ": the file's text: " << *mismatch << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Counts counts;
  bool print_left = argc > 1 && std::string_view(argv[1]) == "--left";
  for (int a = print_left ? 2 : 1; a < argc; ++a) sweep(argv[a], print_left, counts);
  std::cout << counts.files << " files (" << counts.unlexed << " not lexed), " << counts.expansions
            << " expansions (" << counts.nested << " nested in others, " << counts.stopped
            << " stopped), " << counts.failures << " printed differently, " << counts.file_failures
            << " files printed differently, " << counts.patterns << " patterns ("
            << counts.pattern_failures << " printed differently), " << counts.left
            << " annotations left as written\n";
  return counts.failures == 0 && counts.file_failures == 0 && counts.pattern_failures == 0 ? 0 : 1;
}
