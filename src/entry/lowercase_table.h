#pragma once

// The Unicode data behind `to_lower` (lowercase_table.cpp is generated; see lowercase_table.py).

#include <cstddef>
#include <cstdint>

namespace vornix::entry {

// Every `stride`-th code point from `first` to `last` lower-cases to itself plus `delta`.
struct LowerRun {
  uint32_t first;
  uint32_t last;
  int32_t delta;
  uint32_t stride;
};

struct CodeRange {
  uint32_t first;
  uint32_t last;
};

// Sorted and disjoint.
extern const LowerRun kLowerRuns[];
extern const size_t kLowerRunCount;
// The two properties that decide between the medial and the final lower-case sigma.
extern const CodeRange kCaseIgnorable[];
extern const size_t kCaseIgnorableCount;
extern const CodeRange kCased[];
extern const size_t kCasedCount;

}  // namespace vornix::entry
