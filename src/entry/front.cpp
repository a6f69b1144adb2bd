/*
 * Turns the tokens of an attributed function into the tokens that replace it. `expand` parses the
 * function, `configure` checks it and reads the attribute's arguments, and `parse_knobs` generates
 * the wrapper from both. A function that cannot be parsed comes back as written plus the error,
 * while a failed check or bad argument still yields a wrapper, built from `fallback_config`, with
 * the error behind it.
 */
#include "src/entry/front.h"

#include "src/entry/config.h"
#include "src/entry/entry.h"
#include "src/entry/error_tokens.h"
#include "src/entry/generate.h"
#include "src/entry/item_fn.h"
#include "syntax/parser.h"
#include "syntax/text_view.h"

namespace vornix::entry {

using syntax::MacroError;
using syntax::Result;
using syntax::TokenStream;

namespace {

// Paths of the standard test attribute; "*" stands for any segment (the edition's prelude).
constexpr syntax::TextView kTestAttributePaths[][4] = {
    {"core", "prelude", "*", "test"},
    {"std", "prelude", "*", "test"},
};

// Parameters are refused only on a function named `main`; under another name they pass this check.
syntax::Opt<MacroError> main_check(const ItemFn& input) {
  const syntax::Signature& sig = input.sig();
  if (input.source().text(sig.ident) == "main" && !sig.inputs.empty()) {
    return MacroError::spanning(input.source(), {sig.ident, sig.ident + 1},
                                "the main function cannot accept arguments");
  }
  return syntax::none;
}

// `attrs` also lists the body's inner attributes, so `#![test]` at the top of the body is refused
// too; the first match in source order is reported.
syntax::Opt<MacroError> test_check(const ItemFn& input) {
  for (const syntax::Attribute* attr : input.attrs()) {
    if (is_test_attribute(input.source(), input.ast(), *attr)) {
      return MacroError::spanning(input.source(), attr->range,
                                  "second test attribute is supplied, consider removing or "
                                  "changing the order of your test attributes");
    }
  }
  return syntax::none;
}

Result<FinalConfig> configure(const ItemFn& input, const TokenStream& args, EntryKind kind,
                              syntax::NestingLimit nesting) {
  // The front end's own check runs before the arguments are read.
  if (syntax::Opt<MacroError> rejected = kind.is_test ? test_check(input) : main_check(input)) {
    return std::move(*rejected);
  }
  // `p` owns the nodes that the parsed meta items refer to, so it must stay alive until
  // `build_config` returns.
  syntax::Parser p(args, nesting);
  Result<syntax::Vec<syntax::Meta>> list =
      syntax::parse_all(p, [&] { return syntax::parse_meta_list(p); });
  if (!list) return std::move(list).error();
  return build_config(input, MetaArgs{args, p.ast, std::move(list).value(), nesting}, kind);
}

}  // namespace

bool is_test_attribute(const TokenStream& source, const syntax::Ast& ast,
                       const syntax::Attribute& attr) {
  if (attr.meta.kind != syntax::MetaKind::Path) return false;
  const syntax::PathNode& path = ast.paths[attr.meta.path];
  const auto plain = [&](const syntax::PathSegment& s, syntax::TextView word) {
    return s.args == syntax::kNoNode && (word == "*" || source.text(s.ident) == word);
  };
  // A leading `::` rules out the one-segment form only: `::test` is no match, while
  // `::core::prelude::v1::test` is.
  if (path.segments.size() == 1) return !path.leading_colon && plain(path.segments[0], "test");
  if (path.segments.size() != 4) return false;
  for (const auto& candidate : kTestAttributePaths) {
    bool all = true;
    // For `std::prelude::v1::test` the first row fails at segment 0 and the second matches, its
    // `*` accepting `v1`.
    for (size_t i = 0; i < 4; ++i) all = all && plain(path.segments[i], candidate[i]);
    if (all) return true;
  }
  return false;
}

FinalConfig fallback_config() {
  // The optional settings stay empty, so even a valid `crate` argument is dropped here.
  FinalConfig config;
  config.flavor = RuntimeFlavor::CurrentThread;
  return config;
}

// The front end owns both streams (the macro table moves them in); the arguments are only read.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
TokenStream expand(EntryKind kind, TokenStream args, TokenStream item,
                   syntax::NestingLimit nesting) {
  // `item` is copied rather than moved, because the error path below returns it untouched.
  Result<ItemFn> read = ItemFn::parse(item, nesting);
  if (!read) return token_stream_with_error(std::move(item), std::move(read).error());
  ItemFn input = std::move(read).value();
  Result<FinalConfig> config = configure(input, args, kind, nesting);
  if (!config) {
    return token_stream_with_error(parse_knobs(std::move(input), kind.is_test, fallback_config()),
                                   std::move(config).error());
  }
  return parse_knobs(std::move(input), kind.is_test, std::move(config).value());
}

}  // namespace vornix::entry
