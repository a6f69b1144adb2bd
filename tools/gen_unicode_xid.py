#!/usr/bin/env python3
"""Writes syntax/unicode_xid.cpp: the XID_Start and XID_Continue ranges, the ranges that
`char::escape_debug` escapes (not printable, or grapheme-extending), and the canonical
decomposition, composition and combining-class tables of NFC (identifiers are read in NFC), from
Python's own Unicode database.

Python identifiers are exactly XID_Start (or `_`) followed by XID_Continue, so `str.isidentifier`
answers the XID questions. The printable test is the same category rule the Rust standard library
uses: Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs other than the space are not printable.

Usage:
  python3 tools/gen_unicode_xid.py | clang-format --assume-filename=syntax/unicode_xid.cpp \
      > syntax/unicode_xid.cpp
"""

import sys
import unicodedata

# Other_Grapheme_Extend from PropList.txt (Python does not expose it); together with the
# categories Mn and Me it makes Grapheme_Extend.
OTHER_GRAPHEME_EXTEND = [
    (0x09BE, 0x09BE), (0x09D7, 0x09D7), (0x0B3E, 0x0B3E), (0x0B57, 0x0B57),
    (0x0BBE, 0x0BBE), (0x0BD7, 0x0BD7), (0x0CC2, 0x0CC2), (0x0CD5, 0x0CD6),
    (0x0D3E, 0x0D3E), (0x0D57, 0x0D57), (0x0DCF, 0x0DCF), (0x0DDF, 0x0DDF),
    (0x1B35, 0x1B35), (0x200C, 0x200C), (0x302E, 0x302F), (0xFF9E, 0xFF9F),
    (0x1133E, 0x1133E), (0x11357, 0x11357), (0x114B0, 0x114B0), (0x114BD, 0x114BD),
    (0x115AF, 0x115AF), (0x11930, 0x11930), (0x1D165, 0x1D165), (0x1D16E, 0x1D172),
    (0x1F3FB, 0x1F3FF), (0xE0020, 0xE007F),
]

NOT_PRINTABLE = {"Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp", "Zs"}


def ranges(pred):
    out = []
    start = None
    for cp in range(0x110000):
        if pred(cp):
            if start is None:
                start = cp
        elif start is not None:
            out.append((start, cp - 1))
            start = None
    if start is not None:
        out.append((start, 0x10FFFF))
    return out


def is_surrogate(cp):
    return 0xD800 <= cp <= 0xDFFF


def xid_start(cp):
    return not is_surrogate(cp) and cp != ord("_") and chr(cp).isidentifier()


def xid_continue(cp):
    return not is_surrogate(cp) and ("a" + chr(cp)).isidentifier()


def other_grapheme_extend(cp):
    return any(lo <= cp <= hi for lo, hi in OTHER_GRAPHEME_EXTEND)


def escaped_by_debug(cp):
    cat = unicodedata.category(chr(cp))
    if cat in NOT_PRINTABLE and cp != 0x20:
        return True
    return cat in ("Mn", "Me") or other_grapheme_extend(cp)


def is_hangul_syllable(cp):
    return 0xAC00 <= cp <= 0xD7A3


def canonical_parts(cp):
    d = unicodedata.decomposition(chr(cp))
    if not d or d.startswith("<"):
        return None
    return [int(x, 16) for x in d.split()]


def nfc_tables():
    """Full canonical decompositions (Hangul syllables are left to the algorithm), the pairs that
    compose back (primary composites only: what NFC of the pair gives), and the combining classes
    other than 0, as ranges of equal class."""
    decompositions = []
    compositions = []
    for cp in range(0x110000):
        if is_surrogate(cp) or is_hangul_syllable(cp):
            continue
        parts = canonical_parts(cp)
        if parts is None:
            continue
        full = [ord(c) for c in unicodedata.normalize("NFD", chr(cp))]
        decompositions.append((cp, full))
        if len(parts) == 2 and unicodedata.normalize("NFC", chr(parts[0]) + chr(parts[1])) == chr(cp):
            compositions.append((parts[0], parts[1], cp))
    compositions.sort()
    classes = []
    for cp in range(0x110000):
        if is_surrogate(cp):
            continue
        cc = unicodedata.combining(chr(cp))
        if cc == 0:
            continue
        if classes and classes[-1][1] == cp - 1 and classes[-1][2] == cc:
            classes[-1] = (classes[-1][0], cp, cc)
        else:
            classes.append((cp, cp, cc))
    return decompositions, compositions, classes


def packed(name, rows, sizes, pair_key=False):
    """One table as a string literal: each row's fields little-endian in `sizes` bytes."""
    width = sum(sizes)
    data = []
    for row in rows:
        text = ""
        for value, size in zip(row, sizes):
            assert 0 <= value < 1 << (8 * size), (name, row)
            text += "".join(f"\\x{(value >> (8 * i)) & 0xFF:02X}" for i in range(size))
        data.append(text)
    per_line = max(1, 80 // (4 * width))
    lines = [f"constexpr char {name}Bytes[] ="]
    for i in range(0, len(data), per_line):
        lines.append('    "' + "".join(data[i:i + per_line]) + '"')
    lines[-1] += ";"
    key = "true" if pair_key else "false"
    lines.append(f"constexpr Table {name}{{{name}Bytes, {len(rows)}, {width}, {key}}};")
    lines.append(f"static_assert(sizeof({name}Bytes) == {len(rows) * width} + 1);")
    return "\n".join(lines)


def nfc_source():
    decompositions, compositions, classes = nfc_tables()
    flat = []
    entries = []
    for cp, full in decompositions:
        entries.append((cp, len(flat), len(full)))
        flat.extend(full)
    out = [packed("kDecompositionChars", [(c,) for c in flat], [3]), ""]
    out.append(packed("kDecompositions", entries, [3, 2, 1]))
    out.append("")
    out.append(packed("kCompositions", compositions, [3, 3, 3], pair_key=True))
    out.append("")
    out.append(packed("kCombiningClasses", classes, [3, 3, 1]))
    return "\n".join(out)


def table(name, rs):
    return packed(name, rs, [3, 3])


TABLE_TYPE = """// Each table is one string literal of fixed-size rows, every field an unsigned little-endian
// number, sorted by the first field (the compositions by the first two). Arrays of braced rows
// cost the compiler several times as much to read as the same bytes in a literal.
struct Table {
  const char* bytes;
  uint32_t rows;
  uint8_t width;  // bytes a row
  bool pair_key;  // sorted by the first two fields together
};

"""

NFC_CODE = r"""
namespace {

constexpr char32_t kHangulBase = 0xAC00;
constexpr char32_t kLeadBase = 0x1100;
constexpr char32_t kVowelBase = 0x1161;
constexpr char32_t kTrailBase = 0x11A7;
constexpr char32_t kLeadCount = 19;
constexpr char32_t kVowelCount = 21;
constexpr char32_t kTrailCount = 28;
constexpr char32_t kSyllableCount = kLeadCount * kVowelCount * kTrailCount;

uint8_t combining_class(char32_t c) {
  if (c < 0x300) return 0;
  const uint32_t row = last_row_at_or_below(kCombiningClasses, c);
  return in_range(kCombiningClasses, row, c) ? field(kCombiningClasses, row, 6, 1) : 0;
}

void decompose(char32_t c, Vec<char32_t>& out) {
  if (c >= kHangulBase && c < kHangulBase + kSyllableCount) {
    const char32_t s = c - kHangulBase;
    out.push_back(kLeadBase + s / (kVowelCount * kTrailCount));
    out.push_back(kVowelBase + (s % (kVowelCount * kTrailCount)) / kTrailCount);
    if (s % kTrailCount != 0) out.push_back(kTrailBase + s % kTrailCount);
    return;
  }
  const uint32_t row = last_row_at_or_below(kDecompositions, c);
  if (row != kNoRow && field(kDecompositions, row, 0, 3) == c) {
    const uint32_t at = field(kDecompositions, row, 3, 2);
    const uint32_t len = field(kDecompositions, row, 5, 1);
    for (uint32_t i = at; i < at + len; ++i) out.push_back(field(kDecompositionChars, i, 0, 3));
  } else {
    out.push_back(c);
  }
}

// The primary composite of a pair, or 0.
char32_t compose(char32_t a, char32_t b) {
  if (a >= kLeadBase && a < kLeadBase + kLeadCount && b >= kVowelBase &&
      b < kVowelBase + kVowelCount) {
    return kHangulBase + ((a - kLeadBase) * kVowelCount + (b - kVowelBase)) * kTrailCount;
  }
  if (a >= kHangulBase && a < kHangulBase + kSyllableCount && (a - kHangulBase) % kTrailCount == 0 &&
      b > kTrailBase && b < kTrailBase + kTrailCount) {
    return a + (b - kTrailBase);
  }
  const uint32_t row = last_row_at_or_below(kCompositions, pair_key(a, b));
  return row != kNoRow && key_at(kCompositions, row) == pair_key(a, b)
             ? field(kCompositions, row, 6, 3)
             : 0;
}

// Sorts a run of combining marks by class, keeping the order of equal classes. Short runs (the
// usual one or two marks) by insertion; a long run by counting, so that a run of any length
// costs time in proportion to it.
void sort_marks(char32_t* run, size_t n) {
  constexpr size_t kShortRun = 32;
  if (n <= kShortRun) {
    for (size_t i = 1; i < n; ++i) {
      const char32_t mark = run[i];
      const uint8_t cls = combining_class(mark);
      size_t j = i;
      for (; j > 0 && combining_class(run[j - 1]) > cls; --j) run[j] = run[j - 1];
      run[j] = mark;
    }
    return;
  }
  size_t starts[257] = {};
  for (size_t i = 0; i < n; ++i) ++starts[combining_class(run[i]) + 1];
  for (size_t k = 1; k < 257; ++k) starts[k] += starts[k - 1];
  Vec<char32_t> marks;
  marks.append(run, run + n);
  for (char32_t mark : marks) run[starts[combining_class(mark)]++] = mark;
}

}  // namespace

Vec<char32_t> to_nfc(const Vec<char32_t>& text) {
  Vec<char32_t> d;
  d.reserve(text.size());
  for (char32_t c : text) decompose(c, d);
  // Canonical order: each run of combining marks sorted, stably, by class.
  for (size_t i = 0; i < d.size();) {
    if (combining_class(d[i]) == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < d.size() && combining_class(d[end]) != 0) ++end;
    sort_marks(d.data() + i, end - i);
    i = end;
  }
  // Composition: a mark joins the last starter unless a mark of the same or a higher class, or a
  // starter, stands between them.
  Vec<char32_t> out;
  out.reserve(d.size());
  constexpr size_t kNoStarter = static_cast<size_t>(-1);
  size_t starter = kNoStarter;
  int last_class = -1;  // class of the last character kept after the starter; -1: none
  for (char32_t c : d) {
    const int cls = combining_class(c);
    if (starter != kNoStarter && (last_class == -1 || last_class < cls)) {
      if (char32_t composed = compose(out[starter], c); composed != 0) {
        out[starter] = composed;
        continue;
      }
    }
    if (cls == 0) {
      starter = out.size();
      last_class = -1;
    } else {
      last_class = cls;
    }
    out.push_back(c);
  }
  return out;
}
"""


def main():
    out = sys.stdout
    out.write("// Generated by tools/gen_unicode_xid.py from Unicode "
              f"{unicodedata.unidata_version}; do not edit.\n\n")
    out.write('#include "syntax/unicode_xid.h"\n\n#include <cstddef>\n#include <cstdint>\n\n'
              '#include "syntax/sorted_search.h"\n\n')
    out.write("namespace syntax {\n\nnamespace {\n\n")
    out.write(TABLE_TYPE)
    out.write("// clang-format off\n")
    out.write(table("kXidStart", ranges(xid_start)) + "\n\n")
    out.write(table("kXidContinue", ranges(xid_continue)) + "\n\n")
    out.write(table("kDebugEscaped", ranges(escaped_by_debug)) + "\n\n")
    out.write(nfc_source() + "\n")
    out.write("// clang-format on\n\n")
    out.write("""constexpr uint32_t kNoRow = UINT32_MAX;

// Field `size` bytes long at byte `at` of row `row`.
uint32_t field(const Table& table, uint32_t row, unsigned at, unsigned size) {
  const char* bytes = table.bytes + size_t{row} * table.width + at;
  uint32_t value = 0;
  for (unsigned i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The keys the tables are sorted by.
constexpr uint64_t pair_key(char32_t first, char32_t second) {
  return (uint64_t{first} << 32) | second;
}
uint64_t key_at(const Table& table, uint32_t row) {
  const uint32_t first = field(table, row, 0, 3);
  return table.pair_key ? pair_key(first, field(table, row, 3, 3)) : first;
}

// The last row of a sorted table whose key is at most `key`, or kNoRow.
uint32_t last_row_at_or_below(const Table& table, uint64_t key) {
  const size_t below = count_keys_at_or_below(
      table.rows, key, [&](size_t row) { return key_at(table, static_cast<uint32_t>(row)); });
  return below == 0 ? kNoRow : static_cast<uint32_t>(below - 1);
}

// Whether `c` lies in the range of row `row` (a range table's first two fields: lo, hi).
bool in_range(const Table& table, uint32_t row, char32_t c) {
  return row != kNoRow && c <= field(table, row, 3, 3);
}

}  // namespace

bool is_xid_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_range(kXidStart, last_row_at_or_below(kXidStart, c), c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_';
  }
  return in_range(kXidContinue, last_row_at_or_below(kXidContinue, c), c);
}

bool is_escaped_by_debug(char32_t c) {
  return in_range(kDebugEscaped, last_row_at_or_below(kDebugEscaped, c), c);
}
""" + NFC_CODE + """
}  // namespace syntax
""")


if __name__ == "__main__":
    main()
