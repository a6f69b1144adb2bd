#pragma once

// The contract of the C entry points, checked on every answer a fuzz target gets: a status of
// the defined ones; for output, records the bridge can read (known tags and values, groups that
// balance, one End as the last byte, every span, tree and content handle in range of the call's
// input); and, where the input is lexed source (which the compiler could have sent), no internal
// error and only text the compiler accepts (identifiers, literals, UTF-8). A violation prints
// what is wrong and aborts, which libFuzzer reports as a finding.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

namespace vornix::fuzz {

enum class InputOrigin : uint8_t { Lexed, RawBytes };

void check_expansion(const CallResult& result, const InputShape& shape, InputOrigin origin);

// Input records as read by a reader of our own, independent of the core's: whether the core must
// accept them, their shape, and the output records that a roundtrip must give back for them.
struct ScannedInput {
  bool well_formed = false;
  InputShape shape;
  std::vector<uint8_t> echo;
};

[[nodiscard]] ScannedInput scan_input(std::span<const uint8_t> bytes);

[[noreturn]] void fail_check(std::string_view what, size_t at);

}  // namespace vornix::fuzz
