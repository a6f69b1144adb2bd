/*
 * Lower-cases UTF-8 text one code point at a time against sorted range tables, with a byte-wise
 * shortcut for pure ASCII. Other text is first decoded in full, because the form of a capital
 * sigma depends on its neighbours on both sides. The results are then encoded in order, and
 * undecodable bytes are copied through.
 */
#include "src/entry/lowercase.h"

#include "src/entry/lowercase_table.h"
#include "syntax/sorted_search.h"
#include "syntax/utf8.h"
#include "syntax/vec.h"

namespace vornix::entry {

namespace {

constexpr uint32_t kCapitalSigma = 0x3A3;
constexpr uint32_t kSmallSigma = 0x3C3;
constexpr uint32_t kFinalSigma = 0x3C2;
constexpr uint32_t kInvalid = UINT32_MAX;

// The table must be sorted and disjoint: then the last range starting at or below `cp` is the only
// one that can hold it.
template <class Range>
const Range* find_range(const Range* table, size_t count, uint32_t cp) {
  const size_t below =
      syntax::count_at_or_below(table, count, cp, [](const Range& r) { return r.first; });
  if (below == 0) return nullptr;
  const Range* it = &table[below - 1];
  return cp <= it->last ? it : nullptr;
}

bool in(const CodeRange* table, size_t count, uint32_t cp) {
  return find_range(table, count, cp) != nullptr;
}

uint32_t lower_simple(uint32_t cp) {
  const LowerRun* run = find_range(kLowerRuns, kLowerRunCount, cp);
  // In a run from 0x100 with stride 2, 0x102 is mapped, but 0x101 leaves remainder 1 and stays as
  // it is.
  if (run == nullptr || (cp - run->first) % run->stride != 0) return cp;
  return static_cast<uint32_t>(static_cast<int64_t>(cp) + run->delta);
}

// Skipping case-ignorable code points from `i` in direction `step`, is the first other one cased?
bool cased_beyond_ignorable(const syntax::Vec<uint32_t>& cps, size_t i, int step) {
  // The index is signed so that a step back from 0 gives -1 and ends the loop.
  for (auto k = static_cast<ptrdiff_t>(i) + step; k >= 0 && k < static_cast<ptrdiff_t>(cps.size());
       k += step) {
    uint32_t cp = cps[static_cast<size_t>(k)];
    if (!in(kCaseIgnorable, kCaseIgnorableCount, cp)) return in(kCased, kCasedCount, cp);
  }
  return false;
}

}  // namespace

syntax::Text to_lower(syntax::TextView text) {
  syntax::Text out;
  out.reserve(text.size());
  bool ascii = true;
  for (char c : text) ascii = ascii && (c & 0x80) == 0;
  if (ascii) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  syntax::Vec<uint32_t> cps;  // kInvalid stands for the raw byte kept in `raw`
  syntax::Vec<char> raw;
  for (size_t i = 0; i < text.size();) {
    const syntax::Utf8Char d = syntax::decode_utf8(text, i);
    cps.push_back(d.length == 0 ? kInvalid : static_cast<uint32_t>(d.code_point));
    // Pushed for valid code points too, so that `raw` and `cps` share one index.
    raw.push_back(text[i]);
    i += d.length == 0 ? 1 : d.length;
  }
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t cp = cps[i];
    if (cp == kInvalid) {
      out += raw[i];
    } else if (cp == 0x130) {
      syntax::append_utf8(out, 'i');
      syntax::append_utf8(out, 0x307);
    } else if (cp == kCapitalSigma) {
      // A sigma standing alone has no cased code point before it, so it takes the small form, not
      // the final one.
      bool final = cased_beyond_ignorable(cps, i, -1) && !cased_beyond_ignorable(cps, i, +1);
      syntax::append_utf8(out, final ? kFinalSigma : kSmallSigma);
    } else {
      syntax::append_utf8(out, lower_simple(cp));
    }
  }
  return out;
}

}  // namespace vornix::entry
