/*
 * Turns the arguments of an entry-point attribute, such as `flavor = "local"`, into a FinalConfig
 * or the first error met. build_config walks the parsed arguments, and take_name_value looks each
 * name up in kArguments and calls the Configuration setter found there, which converts the literal
 * and stores it. Options are checked against each other only in build, after the last argument,
 * because an option may be written before the flavor it depends on. Errors are returned as values
 * that carry the place they refer to.
 */
#include "src/entry/config.h"

#include <utility>

#include "src/entry/lowercase.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "syntax/printer.h"

namespace vornix::entry {

using syntax::concat;
using syntax::LitKind;
using syntax::MacroError;
using syntax::Result;
using syntax::Span;
using syntax::Status;
using syntax::Text;
using syntax::TokenStream;

namespace {

// `as` is the kind that was expected: for `flavor = 1` the text is "Failed to parse value of
// `flavor` as string."
MacroError value_error(Span span, syntax::TextView name, syntax::TextView as) {
  return MacroError::at_span(span, concat({"Failed to parse value of `", name, "` as ", as, "."}));
}

MacroError set_twice(syntax::TextView name, Span span) {
  return MacroError::at_span(span, concat({"`", name, "` set multiple times."}));
}

// The tables are plain aggregates, so that a loop's structured binding names their members and
// instantiates no tuple protocol.
struct FlavorName {
  syntax::TextView written;
  RuntimeFlavor flavor;
};
struct Renamed {
  syntax::TextView written;
  syntax::TextView message;
};
struct BehaviorName {
  syntax::TextView written;
  UnhandledPanic behavior;
};

// A flavor added here also has to be added to the last message of runtime_flavor_from_str, which
// spells the names out by hand.
constexpr FlavorName kFlavors[] = {
    {"current_thread", RuntimeFlavor::CurrentThread},
    {"multi_thread", RuntimeFlavor::MultiThread},
    {"local", RuntimeFlavor::Local},
};

// Names of earlier versions, answered with a hint rather than "no such flavor".
constexpr Renamed kRenamedFlavors[] = {
    {"single_thread", "The single threaded runtime flavor is called `current_thread`."},
    {"basic_scheduler",
     "The `basic_scheduler` runtime flavor has been renamed to `current_thread`."},
    {"threaded_scheduler",
     "The `threaded_scheduler` runtime flavor has been renamed to `multi_thread`."},
};

// These names, too, are repeated by hand in the message of unhandled_panic_from_str.
constexpr BehaviorName kUnhandledPanics[] = {
    {"ignore", UnhandledPanic::Ignore},
    {"shutdown_runtime", UnhandledPanic::ShutdownRuntime},
};

}  // namespace

// --- Look-ups ----------------------------------------------------------------------------------

FromStr<RuntimeFlavor> runtime_flavor_from_str(syntax::TextView text) {
  // Either a value with an empty message or no value with a message comes back, and callers test
  // the value. The text is compared as written, while argument names are lowercased first, so
  // `flavor = "Local"` is refused although `Flavor = "local"` is accepted.
  for (const auto& [written, flavor] : kFlavors) {
    if (text == written) return {flavor, {}};
  }
  for (const auto& [written, message] : kRenamedFlavors) {
    if (text == written) return {syntax::none, Text(message)};
  }
  return {syntax::none,
          concat({"No such runtime flavor `", text,
                  "`. The runtime flavors are `current_thread`, `local`, and `multi_thread`."})};
}

FromStr<UnhandledPanic> unhandled_panic_from_str(syntax::TextView text) {
  for (const auto& [written, behavior] : kUnhandledPanics) {
    if (text == written) return {behavior, {}};
  }
  return {syntax::none, concat({"No such unhandled panic behavior `", text,
                                "`. The unhandled panic behaviors are `ignore` and "
                                "`shutdown_runtime`."})};
}

LitToken LitToken::of(const TokenStream& ts, syntax::TokenIndex i) {
  // `true` and `false` are identifiers to the lexer. The caller passes the token of a literal
  // expression, so an identifier here stands for a bool.
  if (ts.is_ident(i)) return {LitKind::Bool, Text(ts.text(i))};
  // This form holds the string's content without quotes. Quoting it restores the source form that
  // string_literal_value reads, and keeps a string with the content `4` from being classified as
  // an integer.
  if (ts.literal_form(i) == syntax::LiteralForm::StringValue) {
    return {LitKind::Str, syntax::quote_string_literal(ts.text(i))};
  }
  return {syntax::classify_literal(ts.text(i)), Text(ts.text(i))};
}

// --- Value readers -----------------------------------------------------------------------------

Result<Text> parse_string(const LitToken& lit, Span span, syntax::TextView name) {
  // A literal of no known form is taken as its text: another macro may have made it.
  if (lit.kind == LitKind::Verbatim) return lit.text;
  // A string literal whose value cannot be read falls through to the same error as a literal of
  // another kind.
  if (lit.kind == LitKind::Str) {
    if (syntax::Opt<Text> value = syntax::string_literal_value(lit.text)) return *value;
  }
  return value_error(span, name, "string");
}

Result<uint64_t> parse_int(const LitToken& lit, Span span, syntax::TextView name) {
  if (lit.kind != LitKind::Int) return value_error(span, name, "integer");
  syntax::Opt<Text> digits = syntax::integer_literal_digits(lit.text);
  // Only an integer thousands of digits wide has no decimal form here, and it cannot fit.
  syntax::ParsedInt parsed =
      digits ? syntax::parse_usize_digits(*digits) : syntax::ParsedInt{0, syntax::kIntegerTooLarge};
  // The error pointer is the only sign of failure, since 0 is also a valid result; refusing 0 is
  // left to set_worker_threads.
  if (parsed.error != nullptr) {
    return MacroError::at_span(
        span, concat({"Failed to parse value of `", name, "` as integer: ", parsed.error}));
  }
  return parsed.value;
}

Result<bool> parse_bool(const LitToken& lit, Span span, syntax::TextView name) {
  if (lit.kind != LitKind::Bool) return value_error(span, name, "bool");
  return lit.text == "true";
}

Result<TokenStream> parse_path(const LitToken& lit, Span span, syntax::TextView name,
                               syntax::NestingLimit nesting) {
  syntax::Opt<Text> content;
  // Content stays empty both for a literal that is no string and for a string that cannot be read,
  // so one test answers both.
  if (lit.kind == LitKind::Str) content = syntax::string_literal_value(lit.text);
  if (!content) return value_error(span, name, "path");
  // Whatever the lexer or the path parser says about the content, the user sees this message.
  MacroError prepared = MacroError::at_span(
      span, concat({"Failed to parse value of `", name, "` as path: \"", *content, "\""}));
  syntax::LexResult lexed = syntax::lex(*content);
  if (lexed.error) return prepared;
  syntax::Parser p(lexed.tokens, nesting);
  Result<syntax::PathId> path =
      syntax::parse_all(p, [&] { return syntax::parse_path(p, syntax::PathStyle::Type); });
  // A qualified path (`<T as Trait>::x`) names no crate.
  if (!path.ok() || p.ast.paths[*path].qself != syntax::kNoNode) return prepared;
  // The path's tokens are copied into a stream of their own, because `lexed` and `p` end with this
  // function.
  TokenStream out;
  syntax::print_range(out, lexed.tokens, p.ast.paths[*path].range);
  // The tokens were lexed from the string's content, not from the user's file. Giving them the
  // literal's span makes later errors about the path point at the argument.
  out.respan_all(span);
  return out;
}

// --- Configuration -----------------------------------------------------------------------------

Configuration::Configuration(EntryKind kind, syntax::NestingLimit nesting)
    : nesting_(nesting), kind_(kind) {}

syntax::TextView Configuration::macro_name() const {
  return kind_.is_test ? "vornix::test" : "vornix::main";
}

// The setters share one order: refuse an option that is already set, convert the literal, store
// only on success. With the duplicate test first, a second `worker_threads = "x"` is reported as
// set twice and not as a bad integer.
Status Configuration::set_worker_threads(const LitToken& lit, Span span) {
  if (worker_threads_) return set_twice("worker_threads", span);
  Result<uint64_t> count = parse_int(lit, span, "worker_threads");
  if (!count) return std::move(count).error();
  if (*count == 0) return MacroError::at_span(span, "`worker_threads` may not be 0.");
  // The span is kept with the number so that build can still point at this argument when the
  // flavor turns out not to fit.
  worker_threads_ = Spanned<uint64_t>{*count, span};
  return syntax::ok_status();
}

Status Configuration::set_flavor(const LitToken& lit, Span span) {
  if (flavor_) return set_twice("flavor", span);
  Result<Text> text = parse_string(lit, span, "flavor");
  if (!text) return std::move(text).error();
  FromStr<RuntimeFlavor> flavor = runtime_flavor_from_str(*text);
  if (!flavor.value) return MacroError::at_span(span, std::move(flavor.message));
  // Stored without a span: build reports flavor conflicts at the other option or at the call site.
  flavor_ = *flavor.value;
  return syntax::ok_status();
}

Status Configuration::set_start_paused(const LitToken& lit, Span span) {
  // Tests whether the option was given, not its value, so `start_paused = false` written twice is
  // an error as well.
  if (start_paused_) return set_twice("start_paused", span);
  Result<bool> paused = parse_bool(lit, span, "start_paused");
  if (!paused) return std::move(paused).error();
  start_paused_ = Spanned<bool>{*paused, span};
  return syntax::ok_status();
}

Status Configuration::set_crate_name(const LitToken& lit, Span span) {
  if (crate_name_) return set_twice("crate", span);
  Result<TokenStream> path = parse_path(lit, span, "crate", nesting_);
  if (!path) return std::move(path).error();
  crate_name_ = std::move(path).value();
  return syntax::ok_status();
}

Status Configuration::set_unhandled_panic(const LitToken& lit, Span span) {
  if (unhandled_panic_) return set_twice("unhandled_panic", span);
  Result<Text> text = parse_string(lit, span, "unhandled_panic");
  if (!text) return std::move(text).error();
  FromStr<UnhandledPanic> behavior = unhandled_panic_from_str(*text);
  if (!behavior.value) return MacroError::at_span(span, std::move(behavior.message));
  unhandled_panic_ = Spanned<UnhandledPanic>{*behavior.value, span};
  return syntax::ok_status();
}

Status Configuration::set_name(const LitToken& lit, Span span) {
  if (name_) return set_twice("name", span);
  Result<Text> name = parse_string(lit, span, "name");
  if (!name) return std::move(name).error();
  // The content is not checked; an empty string is stored like any other.
  name_ = std::move(name).value();
  return syntax::ok_status();
}

Result<FinalConfig> Configuration::build() const {
  // The default depends on the macro: without a flavor, a test gets `current_thread` and main gets
  // `multi_thread`. The checks below use the resulting flavor, so they apply to a default as much
  // as to a written one.
  const RuntimeFlavor flavor =
      flavor_.value_or(kind_.is_test ? RuntimeFlavor::CurrentThread : RuntimeFlavor::MultiThread);
  const bool multi_thread = flavor == RuntimeFlavor::MultiThread;
  const auto needs = [&](syntax::TextView option, syntax::TextView wanted, Span span) {
    return MacroError::at_span(
        span, concat({"The `", option, "` option requires the `", wanted,
                      "` runtime flavor. Use `#[", macro_name(), "(flavor = \"", wanted, "\")]`"}));
  };
  // `#[vornix::test(worker_threads = 2)]` ends here, since its default flavor is `current_thread`;
  // the error points at the `2` and suggests `multi_thread`. Coming before the feature test, it is
  // reported even when the feature is disabled.
  if (worker_threads_ && !multi_thread) {
    return needs("worker_threads", "multi_thread", worker_threads_->span);
  }
  // Reported at the call site because a default flavor has no argument to point at; flavor_ tells
  // whether the user asked for `multi_thread` or merely got it.
  if (multi_thread && !kind_.rt_multi_thread) {
    return MacroError::at_span(
        Span::call_site(),
        flavor_ ? "The runtime flavor `multi_thread` requires the `rt-multi-thread` feature."
                : "The default runtime flavor is `multi_thread`, but the `rt-multi-thread` "
                  "feature is disabled.");
  }
  // For main without a flavor this refuses even `start_paused = false`, as only the option's
  // presence counts. `local` passes, although the message suggests `current_thread`.
  if (start_paused_ && multi_thread) {
    return needs("start_paused", "current_thread", start_paused_->span);
  }
  if (unhandled_panic_ && multi_thread) {
    return needs("unhandled_panic", "current_thread", unhandled_panic_->span);
  }
  // The values follow the field order of FinalConfig. The three left as none are filled in below
  // without their spans, which no check needs any more.
  FinalConfig out{flavor, syntax::none, syntax::none, crate_name_, syntax::none, name_};
  if (worker_threads_) out.worker_threads = worker_threads_->value;
  if (start_paused_) out.start_paused = start_paused_->value;
  if (unhandled_panic_) out.unhandled_panic = unhandled_panic_->value;
  return out;
}

// --- Reading the argument list -----------------------------------------------------------------

namespace {

using Setter = Status (Configuration::*)(const LitToken&, Span);

// The arguments by canonical name, in the order the messages list them.
struct Argument {
  syntax::TextView name;
  Setter set;
};
// One table drives the dispatch in take_name_value, the missing-value message in bare_name_error
// and the list in unknown_argument. Names have to be lowercase, because they are compared with
// lowercased input, and unique, because the first match wins.
constexpr Argument kArguments[] = {
    {"flavor", &Configuration::set_flavor},
    {"worker_threads", &Configuration::set_worker_threads},
    {"start_paused", &Configuration::set_start_paused},
    {"crate", &Configuration::set_crate_name},
    {"unhandled_panic", &Configuration::set_unhandled_panic},
    {"name", &Configuration::set_name},
};

// Bare names that users write for a flavor, and the flavor to suggest.
struct BareName {
  syntax::TextView bare;
  syntax::TextView flavor;
};
// For `#[vornix::main(multi_thread)]` the second column completes the hint `flavor =
// "multi_thread"`; older names lead to the current one.
constexpr BareName kBareFlavorNames[] = {
    {"threaded_scheduler", "multi_thread"}, {"multi_thread", "multi_thread"},
    {"basic_scheduler", "current_thread"},  {"current_thread", "current_thread"},
    {"single_threaded", "current_thread"},
};

Text unknown_argument(syntax::TextView name) {
  Text out = concat({"Unknown attribute ", name, " is specified; expected one of: "});
  for (const auto& [known, setter] : kArguments) {
    // Puts the comma before each name but the first, giving "`flavor`, `worker_threads`" and so
    // on.
    if (known != kArguments[0].name) out += ", ";
    out += '`';
    out += known;
    out += '`';
  }
  out += '.';
  return out;
}

// The argument name of a path that is one identifier, as written (keywords included).
syntax::Opt<syntax::TextView> single_ident(const MetaArgs& args, syntax::PathId id) {
  const syntax::PathNode& path = args.ast.paths[id];
  // Turns away `::a`, `a::b`, `a<u8>` and paths that start with `<T>`, leaving a lone identifier.
  if (path.leading_colon || path.qself != syntax::kNoNode || path.segments.size() != 1 ||
      path.segments[0].args != syntax::kNoNode) {
    return syntax::none;
  }
  // The view points into the argument tokens, so it must not outlive `args`.
  return args.tokens.text(path.segments[0].ident);
}

// A bare name is never a valid argument; the message says what was probably meant.
MacroError bare_name_error(const MetaArgs& args, const syntax::Meta& meta,
                           syntax::TextView macro_name) {
  const syntax::TokenRange path = args.ast.paths[meta.path].range;
  syntax::Opt<syntax::TextView> ident = single_ident(args, meta.path);
  if (!ident) return MacroError::spanning(args.tokens, path, "Must have specified ident");
  // Lowercasing lets `Flavor` match `flavor`; messages built from `name` show the lowercased
  // spelling too.
  const Text name = to_lower(*ident);
  for (const auto& [bare, flavor] : kBareFlavorNames) {
    if (name == bare) {
      return MacroError::spanning(
          args.tokens, path,
          concat({"Set the runtime flavor with #[", macro_name, "(flavor = \"", flavor, "\")]."}));
    }
  }
  for (const auto& [known, setter] : kArguments) {
    if (name == known) {
      return MacroError::spanning(args.tokens, path,
                                  concat({"The `", name, "` attribute requires an argument."}));
    }
  }
  return MacroError::spanning(args.tokens, path, unknown_argument(name));
}

Status take_name_value(Configuration& config, const MetaArgs& args, const syntax::Meta& meta) {
  syntax::Opt<syntax::TextView> ident = single_ident(args, meta.path);
  if (!ident) return MacroError::spanning(args.tokens, meta.range, "Must have specified ident");
  const Text name = to_lower(*ident);
  const syntax::ExprNode& value = args.ast.exprs[meta.value];
  // The value is examined before the name is looked up, so `foo = 1 + 2` is told that it must be a
  // literal, not that `foo` is unknown.
  if (value.kind != syntax::ExprKind::Lit) {
    return MacroError::spanning(args.tokens, value.range, "Must be a literal");
  }
  for (const auto& [known, setter] : kArguments) {
    if (name == known) {
      // The span handed over is that of the value, so the setters' errors, "set multiple times"
      // among them, underline the literal and not the name.
      return (config.*setter)(LitToken::of(args.tokens, value.lit), args.tokens.span(value.lit));
    }
  }
  // Not in kArguments, so the old name is refused whatever its value, but with the new name in the
  // message instead of the general list.
  if (name == "core_threads") {
    return MacroError::spanning(args.tokens, meta.range,
                                "Attribute `core_threads` is renamed to `worker_threads`");
  }
  return MacroError::spanning(args.tokens, meta.range, unknown_argument(name));
}

}  // namespace

Result<FinalConfig> build_config(const ItemFn& input, const MetaArgs& args, EntryKind kind) {
  const syntax::Signature& sig = input.sig();
  // Comes before the arguments are looked at, so a missing `async` is reported ahead of any
  // argument error. The range covers one token, the `fn` keyword, its end being one past it.
  if (sig.asyncness == syntax::kNoToken) {
    return MacroError::spanning(input.source(), {sig.fn_token, sig.fn_token + 1},
                                "the `async` keyword is missing from the function declaration");
  }
  Configuration config(kind, args.nesting);
  const syntax::TextView macro_name = config.macro_name();
  // Arguments are taken in written order and the first error returns at once, so later arguments
  // are not examined.
  for (const syntax::Meta& meta : args.items) {
    switch (meta.kind) {
      case syntax::MetaKind::Path:
        return bare_name_error(args, meta, macro_name);
      case syntax::MetaKind::List:
        return MacroError::spanning(args.tokens, meta.range, "Unknown attribute inside the macro");
      case syntax::MetaKind::NameValue:
        // A Status converts to true on success, hence the negation; on failure the setter's or
        // look-up's error is moved out unchanged.
        if (Status taken = take_name_value(config, args, meta); !taken) {
          return std::move(taken).error();
        }
        break;
    }
  }
  return config.build();
}

}  // namespace vornix::entry
