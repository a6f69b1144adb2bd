#include "tools/invocations.h"

#include <algorithm>
#include <array>

#include "src/lib.h"

namespace vornix::tool {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::TokenIndex;
using syntax::TokenRange;
using syntax::TokenStream;

std::optional<Runtime> parse_runtime(std::string_view text) {
  if (text == "multi") return Runtime::Multi;
  if (text == "rt") return Runtime::Rt;
  if (text == "none") return Runtime::None;
  return std::nullopt;
}

namespace {

struct Variants {
  std::string_view name;
  std::array<std::string_view, 3> by_runtime;  // Multi, Rt, None
};

// The names users write, and the table entry each stands for under each runtime choice.
constexpr std::array<Variants, 6> kAttributeNames = {{
    {"main", {"main", "main_rt", "main_fail"}},
    {"test", {"test", "test_rt", "test_fail"}},
    {"main_rt", {"main_rt", "main_rt", "main_rt"}},
    {"test_rt", {"test_rt", "test_rt", "test_rt"}},
    {"main_fail", {"main_fail", "main_fail", "main_fail"}},
    {"test_fail", {"test_fail", "test_fail", "test_fail"}},
}};

bool is_path_sep(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  return i + 1 < end && ts.is_punct(i, ':') && ts.spacing(i) == Spacing::Joint &&
         ts.is_punct(i + 1, ':');
}

bool is_outer_attribute(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  return i + 1 < end && ts.is_punct(i, '#') && ts.is_group(i + 1) &&
         ts.delimiter(i + 1) == Delimiter::Bracket;
}

bool is_inner_attribute(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  return i + 2 < end && ts.is_punct(i, '#') && ts.is_punct(i + 1, '!') && ts.is_group(i + 2) &&
         ts.delimiter(i + 2) == Delimiter::Bracket;
}

struct Matched {
  uint32_t macro_index;
  std::string path;
  TokenRange args;
};

// attribute content = "::"? CRATE "::" NAME group?
std::optional<Matched> match_attribute(const TokenStream& ts, TokenIndex bracket,
                                       std::string_view crate_alias, Runtime runtime) {
  TokenIndex end = ts.group_end(bracket);
  TokenIndex i = bracket + 1;
  std::string path;
  if (is_path_sep(ts, i, end)) {
    path = "::";
    i += 2;
  }
  if (i >= end || !ts.is_ident(i)) return std::nullopt;
  std::string_view crate = ts.text(i);
  if (crate != "vornix" && (crate_alias.empty() || crate != crate_alias)) return std::nullopt;
  if (!is_path_sep(ts, i + 1, end) || i + 3 >= end || !ts.is_ident(i + 3)) return std::nullopt;
  std::string_view name = ts.text(i + 3);
  const auto* variants = std::find_if(kAttributeNames.begin(), kAttributeNames.end(),
                                      [&](const Variants& v) { return v.name == name; });
  if (variants == kAttributeNames.end()) return std::nullopt;
  i += 4;
  TokenRange args{i, i};
  if (i < end) {
    if (!ts.is_group(i) || ts.delimiter(i) == Delimiter::None || ts.next_tree(i) != end) {
      return std::nullopt;
    }
    args = {i + 1, ts.group_end(i)};
  }
  std::string_view table_name = variants->by_runtime.at(static_cast<size_t>(runtime));
  int index = find_macro(table_name);
  if (index < 0) return std::nullopt;
  path += std::string(crate) + "::" + std::string(name);
  return Matched{static_cast<uint32_t>(index), std::move(path), args};
}

// The end of an item: its first top-level `;` or brace group, whichever comes first.
struct ItemEnd {
  TokenIndex end;
  TokenIndex brace;  // kNoToken when the item ends with `;` or at the end of the range
};

ItemEnd item_end(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  while (i < end) {
    if (ts.is_punct(i, ';')) return {i + 1, syntax::kNoToken};
    if (ts.is_group(i) && ts.delimiter(i) == Delimiter::Brace) return {ts.next_tree(i), i};
    i = ts.next_tree(i);
  }
  return {end, syntax::kNoToken};
}

bool is_module(const TokenStream& ts, TokenIndex begin, TokenIndex brace) {
  for (TokenIndex i = begin; i < brace; i = ts.next_tree(i)) {
    if (ts.is_ident(i, "mod")) return true;
  }
  return false;
}

}  // namespace

std::vector<Invocation> find_invocations(const TokenStream& file, std::string_view crate_alias,
                                         Runtime runtime) {
  std::vector<Invocation> found;
  // Ranges of item sequences still to scan: the file, then the bodies of inline modules.
  std::vector<TokenRange> pending = {{0, file.size()}};
  while (!pending.empty()) {
    TokenRange scope = pending.back();
    pending.pop_back();
    TokenIndex i = scope.begin;
    while (i < scope.end) {
      if (is_inner_attribute(file, i, scope.end)) {
        i = file.next_tree(i + 2);
        continue;
      }
      TokenIndex item_begin = i;
      std::vector<TokenIndex> attributes;
      while (is_outer_attribute(file, i, scope.end)) {
        attributes.push_back(i);
        i = file.next_tree(i + 1);
      }
      TokenIndex body_begin = i;
      ItemEnd end = item_end(file, i, scope.end);
      i = end.end;

      std::optional<Matched> matched;
      TokenIndex invoking = 0;
      for (TokenIndex attribute : attributes) {
        matched = match_attribute(file, attribute + 1, crate_alias, runtime);
        if (matched) {
          invoking = attribute;
          break;
        }
      }
      if (!matched) {
        if (end.brace != syntax::kNoToken && is_module(file, body_begin, end.brace)) {
          pending.push_back({end.brace + 1, file.group_end(end.brace)});
        }
        continue;
      }
      Invocation invocation;
      invocation.macro_index = matched->macro_index;
      invocation.path = std::move(matched->path);
      invocation.replaced = {item_begin, end.end};
      invocation.attribute = invoking;
      invocation.args = matched->args;
      for (TokenIndex attribute : attributes) {
        if (attribute != invoking) {
          invocation.item_parts.push_back({attribute, file.next_tree(attribute + 1)});
        }
      }
      invocation.item_parts.push_back({body_begin, end.end});
      found.push_back(std::move(invocation));
    }
  }
  std::sort(found.begin(), found.end(), [](const Invocation& a, const Invocation& b) {
    return a.replaced.begin < b.replaced.begin;
  });
  return found;
}

TokenStream args_tokens(const TokenStream& file, const Invocation& invocation) {
  TokenStream out;
  out.append_range(file, invocation.args);
  return out;
}

TokenStream item_tokens(const TokenStream& file, const Invocation& invocation) {
  TokenStream out;
  for (TokenRange part : invocation.item_parts) out.append_range(file, part);
  return out;
}

}  // namespace vornix::tool
