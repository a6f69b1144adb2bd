// Fuzz target for raw bytes into the C entry points. The first byte chooses the call: one of the
// eight macros, an index past the table, or the roundtrip; the rest is the input. Our own reader
// of the input records says whether the core must accept them: malformed input, a wrong number
// of streams and an unknown macro must each give an internal-error status, a roundtrip must give
// back exactly the records it was sent, and every output must pass the checker.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/harness.h"
#include "fuzz/output_check.h"
#include "src/lib.h"

namespace {

constexpr uint8_t kPastTheTable = vornix::kMacroTable.size();
constexpr uint8_t kRoundtrip = kPastTheTable + 1;

void check_internal_status(const vornix::fuzz::CallResult& result, std::string_view why) {
  if (result.status != VORNIX_STATUS_INTERNAL) vornix::fuzz::fail_check(why, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornix::fuzz;
  if (size == 0) return -1;
  const uint8_t choice = data[0] % (kRoundtrip + 1);
  std::span<const uint8_t> input(data + 1, size - 1);
  ScannedInput scanned = scan_input(input);
  CallResult result;
  if (choice == kRoundtrip) {
    call_roundtrip(input, result);
    if (!scanned.well_formed) {
      check_internal_status(result, "malformed input accepted");
    } else if (result.status != VORNIX_STATUS_OUTPUT ||
               !std::equal(scanned.echo.begin(), scanned.echo.end(), result.bytes().begin(),
                           result.bytes().end())) {
      fail_check("roundtrip does not give back the input's records", 0);
    }
    return 0;
  }
  call_expand(choice, input, result);
  if (!scanned.well_formed) {
    check_internal_status(result, "malformed input accepted");
  } else if (choice == kPastTheTable) {
    check_internal_status(result, "index past the table accepted");
  } else if (scanned.shape.streams !=
             (vornix::kMacroTable[choice].kind == vornix::MacroKind::Attribute ? 2U : 1U)) {
    check_internal_status(result, "wrong number of streams accepted");
  } else {
    check_expansion(result, scanned.shape, InputOrigin::RawBytes);
  }
  return 0;
}
