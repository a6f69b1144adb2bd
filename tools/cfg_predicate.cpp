#include "tools/cfg_predicate.h"

namespace vornix::tool {

using syntax::Delimiter;
using syntax::TokenIndex;
using syntax::TokenStream;

namespace {

// Far deeper than any predicate written by hand; past it the value is unknown, which keeps the
// item, so no input can exhaust the stack.
constexpr uint32_t kMaxCfgDepth = 64;

CfgValue negate_cfg(CfgValue v) {
  if (v == CfgValue::Unknown) return v;
  return v == CfgValue::True ? CfgValue::False : CfgValue::True;
}

CfgValue cfg_value_at(const TokenStream& ts, TokenIndex begin, TokenIndex end, uint32_t depth);

// any(...) and all(...): `absorbing` decides (true for any, false for all); without it every
// member known gives the other value, and an unknown member leaves the result unknown.
CfgValue cfg_list_value(const TokenStream& ts, TokenIndex list, CfgValue absorbing,
                        uint32_t depth) {
  CfgValue neutral = negate_cfg(absorbing);
  CfgValue result = neutral;
  TokenIndex end = ts.group_end(list);
  TokenIndex member = list + 1;
  while (member < end) {
    TokenIndex member_end = member;
    while (member_end < end && !ts.is_punct(member_end, ',')) member_end = ts.next_tree(member_end);
    if (member_end > member) {
      CfgValue v = cfg_value_at(ts, member, member_end, depth + 1);
      if (v == absorbing) return absorbing;
      if (v == CfgValue::Unknown) result = CfgValue::Unknown;
    } else if (member_end < end) {
      return CfgValue::Unknown;  // `any(,)`: not a predicate
    }
    member = member_end < end ? member_end + 1 : end;
  }
  return result;
}

// predicate = "true" | "false" | ("any" | "all") "(" list ")" | "not" "(" predicate ")" | option
CfgValue cfg_value_at(const TokenStream& ts, TokenIndex begin, TokenIndex end, uint32_t depth) {
  if (depth > kMaxCfgDepth || begin >= end || !ts.is_ident(begin)) return CfgValue::Unknown;
  if (ts.next_tree(begin) == end) {
    if (ts.is_ident(begin, "true")) return CfgValue::True;
    if (ts.is_ident(begin, "false")) return CfgValue::False;
    return CfgValue::Unknown;
  }
  TokenIndex group = begin + 1;
  if (!ts.is_group(group) || ts.delimiter(group) != Delimiter::Parenthesis ||
      ts.group_end(group) != end) {
    return CfgValue::Unknown;
  }
  if (ts.is_ident(begin, "any")) return cfg_list_value(ts, group, CfgValue::True, depth);
  if (ts.is_ident(begin, "all")) return cfg_list_value(ts, group, CfgValue::False, depth);
  if (ts.is_ident(begin, "not")) {
    return negate_cfg(cfg_value_at(ts, group + 1, ts.group_end(group), depth + 1));
  }
  return CfgValue::Unknown;
}

}  // namespace

CfgValue cfg_value(const TokenStream& ts, TokenIndex begin, TokenIndex end) {
  return cfg_value_at(ts, begin, end, 0);
}

bool removes_by_cfg(const TokenStream& ts, TokenIndex bracket) {
  TokenIndex end = ts.group_end(bracket);
  TokenIndex name = bracket + 1;
  if (name + 1 >= end || !ts.is_ident(name, "cfg") || !ts.is_group(name + 1) ||
      ts.delimiter(name + 1) != Delimiter::Parenthesis || ts.group_end(name + 1) != end) {
    return false;
  }
  return cfg_value(ts, name + 2, end) == CfgValue::False;
}

}  // namespace vornix::tool
