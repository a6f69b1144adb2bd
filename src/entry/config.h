#pragma once

// The attribute's arguments, read into a validated configuration of the runtime to build.

#include <cstdint>

#include "src/entry/entry_kind.h"
#include "src/entry/item_fn.h"
#include "syntax/ast.h"
#include "syntax/ast_item.h"
#include "syntax/literal.h"
#include "syntax/macro_error.h"
#include "syntax/nesting_limit.h"
#include "syntax/opt.h"
#include "syntax/span.h"
#include "syntax/text.h"
#include "syntax/text_view.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace vornix::entry {

enum class RuntimeFlavor : uint8_t { CurrentThread = 0, MultiThread = 1, Local = 2 };
enum class UnhandledPanic : uint8_t { Ignore = 0, ShutdownRuntime = 1 };

// A plain look-up of a written value: the value, or the message that tells what is wrong with it
// (placed by the caller).
template <class T>
struct [[nodiscard]] FromStr {
  syntax::Opt<T> value;
  syntax::Text message;
};
FromStr<RuntimeFlavor> runtime_flavor_from_str(syntax::TextView text);
FromStr<UnhandledPanic> unhandled_panic_from_str(syntax::TextView text);

// An argument's value as written: the source text of one literal token (a literal made from a
// string value is re-quoted), or the word `true` / `false` with the kind `Bool`.
struct LitToken {
  syntax::LitKind kind;
  syntax::Text text;

  // Token `i` of `ts`: a literal or the identifier `true` / `false`.
  static LitToken of(const syntax::TokenStream& ts, syntax::TokenIndex i);
};

// The validated settings. Only `crate_name` holds spans: every token of that path carries the
// span of the `crate` argument's string literal.
struct [[nodiscard]] FinalConfig {
  RuntimeFlavor flavor = RuntimeFlavor::CurrentThread;
  syntax::Opt<uint64_t> worker_threads;  // only with MultiThread, and then at least 1
  syntax::Opt<bool> start_paused;        // never with MultiThread
  syntax::Opt<syntax::TokenStream> crate_name;
  syntax::Opt<UnhandledPanic> unhandled_panic;  // never with MultiThread
  syntax::Opt<syntax::Text> name;
};

// The arguments of one invocation as they are gathered. Each setting is taken at most once; the
// spans of the literals are kept for the errors of `build`.
class Configuration {
 public:
  // `nesting`: for the path of the `crate` argument, read from inside its string.
  explicit Configuration(EntryKind kind, syntax::NestingLimit nesting = {});

  // "vornix::main" or "vornix::test", whichever variant of the macro was invoked.
  [[nodiscard]] syntax::TextView macro_name() const;

  // Each reads `lit` (written at `span`) and stores it; every error is placed at `span`.
  syntax::Status set_worker_threads(const LitToken& lit, syntax::Span span);
  syntax::Status set_flavor(const LitToken& lit, syntax::Span span);
  syntax::Status set_start_paused(const LitToken& lit, syntax::Span span);
  syntax::Status set_crate_name(const LitToken& lit, syntax::Span span);
  syntax::Status set_unhandled_panic(const LitToken& lit, syntax::Span span);
  syntax::Status set_name(const LitToken& lit, syntax::Span span);

  // Settles the flavor and checks the settings against it; the accumulator is left unchanged.
  [[nodiscard]] syntax::Result<FinalConfig> build() const;

 private:
  template <class T>
  struct Spanned {
    T value;
    syntax::Span span;
  };

  syntax::NestingLimit nesting_;
  EntryKind kind_;
  syntax::Opt<RuntimeFlavor> flavor_;
  syntax::Opt<Spanned<uint64_t>> worker_threads_;
  syntax::Opt<Spanned<bool>> start_paused_;
  syntax::Opt<syntax::TokenStream> crate_name_;
  syntax::Opt<Spanned<UnhandledPanic>> unhandled_panic_;
  syntax::Opt<syntax::Text> name_;
};

// The value readers. `name` is the argument's canonical name, used only in messages; every error
// is placed at `span`.
[[nodiscard]] syntax::Result<syntax::Text> parse_string(const LitToken& lit, syntax::Span span,
                                                        syntax::TextView name);
[[nodiscard]] syntax::Result<uint64_t> parse_int(const LitToken& lit, syntax::Span span,
                                                 syntax::TextView name);
[[nodiscard]] syntax::Result<bool> parse_bool(const LitToken& lit, syntax::Span span,
                                              syntax::TextView name);
// A string whose content reads as exactly one path: that path's tokens, all at `span`.
[[nodiscard]] syntax::Result<syntax::TokenStream> parse_path(const LitToken& lit, syntax::Span span,
                                                             syntax::TextView name,
                                                             syntax::NestingLimit nesting = {});

// The attribute's arguments as read by the syntax parser: the meta items, with the tokens and the
// nodes they point into.
struct MetaArgs {
  const syntax::TokenStream& tokens;
  const syntax::Ast& ast;
  syntax::Vec<syntax::Meta> items;
  // Where the expansion runs, for what is read from inside the arguments' strings.
  syntax::NestingLimit nesting = {};
};

// Checks that the function is `async`, then reads every argument in order, then settles the
// configuration; the first problem is the result.
[[nodiscard]] syntax::Result<FinalConfig> build_config(const ItemFn& input, const MetaArgs& args,
                                                       EntryKind kind);

}  // namespace vornix::entry
