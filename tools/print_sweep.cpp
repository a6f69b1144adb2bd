// print-sweep: a maintainer's check of the printer on real code. For every file given, expands
// each annotated item as vornix-expand would and checks that the printed expansion lexes back to
// exactly the tokens of the expansion. Prints each failure and a summary; exits 1 on any failure.
//
//   print-sweep FILE...    (scripts/print-sweep.py prepares annotated copies of real sources)

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "src/lib.h"
#include "syntax/lexer.h"
#include "tools/invocations.h"
#include "tools/pretty_print.h"
#include "tools/print_check.h"

int main(int argc, char** argv) {
  using vornix::tool::Invocation;
  uint64_t files = 0;
  uint64_t unlexed = 0;
  uint64_t expansions = 0;
  uint64_t stopped = 0;
  uint64_t failures = 0;
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ++files;
    syntax::LexResult file = syntax::lex(text);
    if (file.error) {
      ++unlexed;
      std::cout << argv[a] << ": does not lex: " << file.error->message << "\n";
      continue;
    }
    for (const Invocation& invocation :
         vornix::tool::find_invocations(file.tokens, "", vornix::tool::Runtime::Multi)) {
      std::vector<syntax::TokenStream> inputs;
      inputs.push_back(vornix::tool::args_tokens(file.tokens, invocation));
      inputs.push_back(vornix::tool::item_tokens(file.tokens, invocation));
      vornix::Expansion expansion = vornix::expand(invocation.macro_index, inputs);
      ++expansions;
      if (expansion.stop) {
        ++stopped;
        continue;
      }
      syntax::TokenRange all{0, expansion.tokens.size()};
      std::string printed = vornix::tool::pretty_print(expansion.tokens, all);
      if (std::optional<std::string> mismatch =
              vornix::tool::print_mismatch(expansion.tokens, all, printed)) {
        ++failures;
        std::cout << argv[a] << ": item at token " << invocation.replaced.begin << ": " << *mismatch
                  << "\n";
      }
    }
  }
  std::cout << files << " files (" << unlexed << " not lexed), " << expansions << " expansions ("
            << stopped << " stopped), " << failures << " printed differently\n";
  return failures == 0 ? 0 : 1;
}
