/*
 * Turns the command line into an Options value and supplies the help and version texts. The parser
 * walks the arguments once, stopping at the first one it cannot accept, and only then checks that
 * the chosen options fit together, so their order on the command line does not matter for those
 * checks. It returns no options both for help and for a failure; the caller tells them apart by
 * whether an error was set.
 */
#include "tools/options.h"

#include "src/lib.h"

// The build passes the crate's version from Cargo.toml, so that it is written in one place.
#ifndef VORNIX_EXPAND_VERSION
#error "VORNIX_EXPAND_VERSION must be defined by the build"
#endif

namespace vornix::tool {

namespace {

constexpr std::string_view kUsage =
    "usage: vornix-expand [--runtime multi|rt|none] [--crate-alias ALIAS] [--tokens]\n"
    "                     [--format text|json] FILE|-\n"
    "       vornix-expand --macro NAME [--args TOKENS] [--tokens] [--format text|json] FILE|-\n"
    "       vornix-expand --help | --version\n"
    "\n"
    "The first form expands every item annotated with #[vornix::main], #[vornix::test] or one\n"
    "of their variants (also #[ALIAS::...] with --crate-alias) and prints the source with each\n"
    "item replaced by its expansion. --runtime chooses what #[vornix::main] and #[vornix::test]\n"
    "stand for: main/test (multi, the default), main_rt/test_rt (rt) or main_fail/test_fail\n"
    "(none). The second form expands one invocation of the named macro: FILE holds the item of\n"
    "an attribute macro, whose arguments --args gives, or the input of a function-like macro.\n"
    "\n"
    "--tokens prints one token per line with its spacing and span instead of source text.\n"
    "--format json prints the expansions and errors as one JSON object on standard output.\n"
    "--version prints the tool's version.\n"
    "Exit status: 0 without errors, 1 when a compile error was produced, 2 for unusable input.\n";

}  // namespace

std::string_view usage_text() {
  return kUsage;
}

std::string version_text() {
  return std::string("vornix-expand ") + VORNIX_EXPAND_VERSION + "\n";
}

// `error` must be empty on entry, because the final check reads it to decide whether parsing
// succeeded.
std::optional<Options> parse_options(const std::vector<std::string_view>& argv,
                                     std::optional<UsageError>& error) {
  Options options;
  bool have_file = false;
  bool chooses_attributes = false;  // --runtime or --crate-alias: they say which items invoke
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inline_value;
    // Splits at the first `=` only, so `--args=a=b` gives the option `--args` with the value
    // `a=b`. An argument without the leading `--`, such as a file named `x=y`, stays whole.
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      inline_value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    // An inline value wins, even an empty one as in `--args=`. Otherwise the next argument is
    // consumed whatever it looks like: after `--args --tokens` the value is `--tokens`, and
    // advancing `i` keeps the loop from reading it again as an option.
    auto take_value = [&]() -> std::optional<std::string_view> {
      if (inline_value) return inline_value;
      if (i + 1 < argv.size()) return argv[++i];
      error = UsageError{"option `" + std::string(arg) + "` needs a value"};
      return std::nullopt;
    };
    // Help and version take effect as soon as they are reached: later arguments are not looked at,
    // but a bad argument before them has already ended the parse.
    if (arg == "--help" || arg == "-h") return std::nullopt;
    if (arg == "--version" || arg == "-V") {
      // A fresh value, so options read earlier do not carry over; returning here also skips the
      // demand for an input file.
      Options version_only;
      version_only.version = true;
      return version_only;
    }
    if (arg == "--tokens") {
      options.tokens = true;
    } else if (arg == "--runtime") {
      auto value = take_value();
      if (!value) return std::nullopt;
      auto runtime = parse_runtime(*value);
      if (!runtime) {
        error = UsageError{"unknown runtime `" + std::string(*value) + "`, expected one of " +
                           "`multi`, `rt`, `none`"};
        return std::nullopt;
      }
      options.runtime = *runtime;
      // Recorded separately because the value cannot show it: `--runtime multi` names the default,
      // yet must still conflict with `--macro`.
      chooses_attributes = true;
    } else if (arg == "--crate-alias") {
      auto value = take_value();
      if (!value) return std::nullopt;
      options.crate_alias = std::string(*value);
      chooses_attributes = true;
    } else if (arg == "--macro") {
      auto value = take_value();
      if (!value) return std::nullopt;
      options.macro = std::string(*value);
    } else if (arg == "--args") {
      auto value = take_value();
      if (!value) return std::nullopt;
      options.args = std::string(*value);
    } else if (arg == "--format") {
      auto value = take_value();
      if (!value) return std::nullopt;
      if (*value != "text" && *value != "json") {
        error = UsageError{"unknown format `" + std::string(*value) + "`, expected `text` or " +
                           "`json`"};
        return std::nullopt;
      }
      // Assigned both ways, so when the option is repeated the last one counts.
      options.json = *value == "json";
    } else if (arg.size() > 1 && arg.front() == '-') {
      error = UsageError{"unknown option `" + std::string(arg) + "`"};
      return std::nullopt;
    } else if (have_file) {
      error = UsageError{"more than one input file given"};
      return std::nullopt;
    } else {
      options.file = std::string(arg);
      have_file = true;
    }
  }
  // The first rule that fails supplies the only message. Order matters further down: the macro's
  // name is looked up before its kind is read, so the negative result for an unknown name never
  // becomes an index into the table.
  if (!have_file) {
    error = UsageError{"no input file given (use `-` for standard input)"};
  } else if (options.args && !options.macro) {
    error = UsageError{"`--args` goes with `--macro`"};
  } else if (options.macro && chooses_attributes) {
    error = UsageError{
        "`--runtime` and `--crate-alias` choose attributes in a file; `--macro` "
        "names its macro itself"};
  } else if (options.macro && find_macro(*options.macro) < 0) {
    error = UsageError{"no macro named `" + *options.macro + "`"};
  } else if (options.macro && options.args &&
             kMacroTable[find_macro(*options.macro)].kind == MacroKind::FunctionLike) {
    error = UsageError{"`" + *options.macro + "` is a function-like macro: its input is the file"};
  } else if (options.tokens && options.json) {
    error = UsageError{"`--tokens` and `--format json` exclude each other"};
  }
  if (error) return std::nullopt;
  return options;
}

}  // namespace vornix::tool
