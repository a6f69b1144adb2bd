/*
 * Copies token ranges into an output stream, leaving out the few tokens a caller names. The
 * signature and attribute printers only choose which token to drop, or kNoToken for none, and let
 * print_range do the copying.
 */
#include "syntax/printer.h"

namespace syntax {

void print_range(TokenStream& out, const TokenStream& source, TokenRange range,
                 std::initializer_list<TokenIndex> skip) {
  bool any = false;
  for (TokenIndex t : skip) any = any || (t != kNoToken && t >= range.begin && t < range.end);
  if (!any) {
    out.append_range(source, range);
    return;
  }
  // Flags are looked up by absolute token index, so the table needs range.end entries, not the
  // length of the range.
  Vec<bool> removed(range.end, false);
  for (TokenIndex t : skip) {
    if (t != kNoToken && t >= range.begin && t < range.end) removed[t] = true;
  }
  out.append_range_except(source, range, removed);
}

void print_signature(TokenStream& out, const TokenStream& source, const Signature& sig) {
  print_range(out, source, sig.range, {sig.async_cleared ? sig.asyncness : kNoToken});
}

void print_attribute(TokenStream& out, const TokenStream& source, const Attribute& attr,
                     bool as_outer) {
  print_range(out, source, attr.range, {as_outer ? attr.bang : kNoToken});
}

}  // namespace syntax
