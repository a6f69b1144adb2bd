// Writes the seed corpus of the raw-bytes target: every text seed that lexes, sent to each macro
// of the table and to the roundtrip as the source-text targets send it, behind the byte that
// chooses the call (see abi_bytes_target.cpp).
//
//   fuzz_wire_seeds TEXT_SEED_DIR OUT_DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "src/lib.h"
#include "syntax/lexer.h"

namespace {

namespace fs = std::filesystem;

bool write_seed(const fs::path& path, uint8_t choice, const std::vector<uint8_t>& records) {
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(choice));
  out.write(reinterpret_cast<const char*>(records.data()),
            static_cast<std::streamsize>(records.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornix::fuzz;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEXT_SEED_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path out_dir = argv[2];
  fs::create_directories(out_dir);
  for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    syntax::LexResult lexed = syntax::lex(text);
    if (lexed.error) continue;
    const std::string name = entry.path().filename().string();
    const auto macros = static_cast<uint8_t>(vornix::kMacroTable.size());
    bool ok = true;
    for (uint8_t index = 0; index < macros; ++index) {
      WireInput wire;
      for (const syntax::TokenStream& ts : macro_inputs(index, lexed.tokens)) {
        wire.add_stream(ts, GroupSending::AsLexed);
      }
      ok &= write_seed(out_dir / (name + "-" + std::to_string(index)), index, wire.bytes());
    }
    WireInput whole;
    whole.add_stream(lexed.tokens, GroupSending::AsLexed);
    // The choice byte after the table's macros and the index past it.
    ok &= write_seed(out_dir / (name + "-roundtrip"), macros + 1, whole.bytes());
    if (!ok) {
      std::fprintf(stderr, "couldn't write the seeds of %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
