#include "src/entry/lowercase.h"

#include <algorithm>
#include <vector>

#include "src/entry/lowercase_table.h"

namespace vornix::entry {

namespace {

constexpr uint32_t kCapitalSigma = 0x3A3;
constexpr uint32_t kSmallSigma = 0x3C3;
constexpr uint32_t kFinalSigma = 0x3C2;
constexpr uint32_t kInvalid = UINT32_MAX;

struct Decoded {
  uint32_t code_point;  // kInvalid for a byte that starts no valid sequence
  size_t length;
};

Decoded decode(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || b0 > 0xF4 || i + length > s.size()) return {kInvalid, 1};
  uint32_t cp = b0 & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {kInvalid, 1};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return {kInvalid, 1};
  return {cp, length};
}

void encode(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

template <class Range>
const Range* find_range(const Range* table, size_t count, uint32_t cp) {
  const Range* end = table + count;
  const Range* it =
      std::upper_bound(table, end, cp, [](uint32_t c, const Range& r) { return c < r.first; });
  if (it == table) return nullptr;
  --it;
  return cp <= it->last ? it : nullptr;
}

bool in(const CodeRange* table, size_t count, uint32_t cp) {
  return find_range(table, count, cp) != nullptr;
}

uint32_t lower_simple(uint32_t cp) {
  const LowerRun* run = find_range(kLowerRuns, kLowerRunCount, cp);
  if (run == nullptr || (cp - run->first) % run->stride != 0) return cp;
  return static_cast<uint32_t>(static_cast<int64_t>(cp) + run->delta);
}

// Skipping case-ignorable code points from `i` in direction `step`, is the first other one cased?
bool cased_beyond_ignorable(const std::vector<uint32_t>& cps, size_t i, int step) {
  for (auto k = static_cast<ptrdiff_t>(i) + step; k >= 0 && k < static_cast<ptrdiff_t>(cps.size());
       k += step) {
    uint32_t cp = cps[static_cast<size_t>(k)];
    if (!in(kCaseIgnorable, kCaseIgnorableCount, cp)) return in(kCased, kCasedCount, cp);
  }
  return false;
}

}  // namespace

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  std::vector<uint32_t> cps;  // kInvalid stands for the raw byte kept in `raw`
  std::vector<char> raw;
  for (size_t i = 0; i < text.size();) {
    Decoded d = decode(text, i);
    cps.push_back(d.code_point);
    raw.push_back(text[i]);
    i += d.length;
  }
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t cp = cps[i];
    if (cp == kInvalid) {
      out += raw[i];
    } else if (cp == 0x130) {
      encode('i', out);
      encode(0x307, out);
    } else if (cp == kCapitalSigma) {
      bool final = cased_beyond_ignorable(cps, i, -1) && !cased_beyond_ignorable(cps, i, +1);
      encode(final ? kFinalSigma : kSmallSigma, out);
    } else {
      encode(lower_simple(cp), out);
    }
  }
  return out;
}

}  // namespace vornix::entry
