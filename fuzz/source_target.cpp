// Fuzz target for one macro of the table (VORNIX_FUZZ_MACRO_NAME, its name) from source text: the
// text is lexed as the compiler would lex it, split into the macro's input streams, and sent
// through the C entry point with its groups as lexed or, when VORNIX_FUZZ_UNDELIMITED is set,
// with every parenthesised group sent without delimiters. The two are separate targets so that
// each corpus keeps what is new for its own way of sending. Text our lexer rejects is not
// something the compiler could send.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/output_check.h"
#include "src/lib.h"
#include "syntax/lexer.h"

#ifndef VORNIX_FUZZ_MACRO_NAME
#error "VORNIX_FUZZ_MACRO_NAME names the macro in the table"
#endif

namespace {

uint32_t fuzzed_macro() {
  static const int index = vornix::find_macro(VORNIX_FUZZ_MACRO_NAME);
  if (index < 0) vornix::fuzz::fail_check("no macro " VORNIX_FUZZ_MACRO_NAME " in the table", 0);
  return static_cast<uint32_t>(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornix::fuzz;
  const uint32_t macro = fuzzed_macro();
  syntax::LexResult lexed =
      syntax::lex(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lexed.error) return -1;  // kept out of the corpus
  std::vector<syntax::TokenStream> inputs = macro_inputs(macro, lexed.tokens);
#ifdef VORNIX_FUZZ_UNDELIMITED
  constexpr GroupSending sending = GroupSending::ParenthesesUndelimited;
#else
  constexpr GroupSending sending = GroupSending::AsLexed;
#endif
  WireInput wire;
  for (const syntax::TokenStream& ts : inputs) wire.add_stream(ts, sending);
  CallResult result;
  call_expand(macro, wire.bytes(), result);
  check_expansion(result, wire.shape(), InputOrigin::Lexed);
  return 0;
}
