// vornix-expand: shows what the macros write for a Rust source file, without building a program.
//
//   vornix-expand [OPTIONS] FILE|-
//       expands every item that carries one of the entry attributes and prints the source with
//       each such item replaced by its expansion
//   vornix-expand --macro NAME [--args TOKENS] [OPTIONS] FILE|-
//       expands one invocation of any macro of the table; the file holds the item (attribute
//       macros) or the macro's input tokens (function-like macros)
//
// Errors are reported the way rustc reports them. Exit status: 0 without errors, 1 when an
// expansion holds a compile error or stopped, 2 for unusable input.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "src/lib.h"
#include "syntax/lexer.h"
#include "tools/compile_errors.h"
#include "tools/expand_items.h"
#include "tools/file_text.h"
#include "tools/invocations.h"
#include "tools/json.h"
#include "tools/options.h"
#include "tools/pretty_print.h"
#include "tools/render_error.h"
#include "tools/token_dump.h"
#include "tools/token_origins.h"

namespace vornix::tool {
namespace {

using syntax::TokenStream;

constexpr int kExitOk = 0;
constexpr int kExitCompileError = 1;
constexpr int kExitBadInput = 2;

std::optional<std::string> read_input(const std::string& file, std::string& failure) {
  if (file == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    if (std::cin.bad()) {
      failure = "couldn't read standard input";
      return std::nullopt;
    }
    return std::move(text).str();
  }
  std::error_code code;
  if (std::filesystem::is_directory(file, code)) {
    failure = "couldn't read `" + file +
              "`: " + std::make_error_code(std::errc::is_a_directory).message();
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    failure = "couldn't read `" + file + "`: " + std::generic_category().message(errno);
    return std::nullopt;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    failure = "couldn't read `" + file + "`";
    return std::nullopt;
  }
  return text;
}

// One reported problem, kept with what the JSON output needs.
struct Report {
  std::string kind;  // "compile_error", "panic", "recursion_limit", "lex", "input"
  Diagnostic diagnostic;
};

// One macro invocation and what it gave.
struct Outcome {
  std::string name;                   // the path as written, or the table name with --macro
  std::string origin;                 // "the attribute macro `vornix::main`", for notes
  ByteRange call_site;                // the invoking attribute, or the whole input
  std::optional<ByteRange> replaced;  // bytes of the source that the expansion replaces
  ItemExpansion item;                 // `within` is the index of an outcome
  std::vector<Report> reports;
};

// The reports of every outcome: the stops, the items nested too deep, and the compile errors
// in the final text of each outermost expansion, each given to the expansion that wrote it.
void diagnose(SourceView& view, std::vector<Outcome>& outcomes) {
  for (Outcome& outcome : outcomes) {
    if (outcome.item.expansion.stop) {
      outcome.reports.push_back(
          {"panic",
           Diagnostic{"proc macro panicked",
                      outcome.call_site,
                      {{"help", "message: " + std::string(*outcome.item.expansion.stop)}}}});
    } else if (outcome.item.beyond_limit) {
      outcome.reports.push_back(
          {"recursion_limit",
           Diagnostic{
               "recursion limit reached while expanding `#[" + outcome.name + "]`",
               outcome.call_site,
               {{"help",
                 "consider increasing the recursion limit by adding a "
                 "`#![recursion_limit = \"" +
                     std::to_string(2 * kRecursionLimit) + "\"]` attribute to your crate"}}}});
    }
  }
  for (const Outcome& outermost : outcomes) {
    if (outermost.item.within) continue;
    const TokenStream& output = outermost.item.output();
    for (const WrittenError& error : find_written_errors(output)) {
      Outcome& writer = outcomes.at(error.expansion);
      view.set_call_site(writer.call_site);
      writer.reports.push_back(
          {"compile_error", error_diagnostic(view, output, error, writer.origin)});
    }
  }
}

void write_place(JsonWriter& json, const SourceView& view, uint32_t offset) {
  Place place = view.place(offset);
  json.begin_object();
  json.key("line");
  json.value(static_cast<int64_t>(place.line));
  json.key("column");
  json.value(static_cast<int64_t>(place.column));
  json.end_object();
}

// {"start": {...}, "end": {...}}; the end is the position just after the range.
void write_range(JsonWriter& json, const SourceView& view, ByteRange range) {
  json.begin_object(true);
  json.key("start");
  write_place(json, view, range.lo);
  json.key("end");
  write_place(json, view, range.hi);
  json.end_object();
}

void write_report(JsonWriter& json, const SourceView& view, const Report& report) {
  json.begin_object();
  json.key("kind");
  json.value(report.kind);
  json.key("message");
  json.value(report.diagnostic.message);
  if (report.diagnostic.range) {
    json.key("file");
    json.value(view.place(report.diagnostic.range->lo).piece);
    json.key("range");
    write_range(json, view, *report.diagnostic.range);
  }
  json.key("notes");
  json.begin_array();
  for (const Note& note : report.diagnostic.notes) json.value(note.kind + ": " + note.text);
  json.end_array();
  json.key("rendered");
  json.value(render(view, report.diagnostic));
  json.end_object();
}

struct Run {
  const Options& options;
  std::string name;  // of the input, as reports show it
  std::string text;
  syntax::SourceMap map;
  SourceView view{map};
  TokenStream file;
  TokenStream args;
  std::vector<Outcome> outcomes;
  std::vector<Report> input_reports;  // unusable input

  Run(const Options& o, const std::string& n) : options(o), name(n), map(n) {}

  // Lexes `source` into the map as a piece of its own; false after a lexer error.
  bool lex_piece(std::string piece, std::string_view source, TokenStream& out) {
    if (!map.text().empty() && map.text().back() != '\n') map.add_source("\n");
    auto begin = static_cast<uint32_t>(map.text().size());
    syntax::LexResult lexed = syntax::lex(source, map);
    view.add_piece(std::move(piece), {begin, static_cast<uint32_t>(map.text().size())});
    if (lexed.error) {
      uint32_t at = lexed.error->offset;
      auto size = static_cast<uint32_t>(map.text().size());
      input_reports.push_back({"lex", Diagnostic{std::string(lexed.error->message),
                                                 ByteRange{at, std::min(at + 1, size)},
                                                 {}}});
      return false;
    }
    out = std::move(lexed.tokens);
    return true;
  }

  void expand_file() {
    stamp_as_input(file);
    for (ItemExpansion& item : expand_items(file, options.crate_alias, options.runtime)) {
      Outcome outcome;
      outcome.name = item.invocation.path;
      outcome.origin = "the attribute macro `" + item.invocation.path + "`";
      // Where the item stands: in the file, or in the expansion holding it, whose generated
      // spans stand at that expansion's call site.
      const TokenStream& holder =
          item.within ? outcomes.at(*item.within).item.expansion.tokens : file;
      view.set_call_site(item.within ? outcomes.at(*item.within).call_site : ByteRange{});
      const Invocation& invocation = item.invocation;
      outcome.call_site =
          range_bytes(view, holder, {invocation.attribute, invocation.attribute + 2});
      if (!item.within) outcome.replaced = range_bytes(view, file, invocation.replaced);
      outcome.item = std::move(item);
      outcomes.push_back(std::move(outcome));
    }
    diagnose(view, outcomes);
  }

  void expand_one() {
    auto index = static_cast<uint32_t>(find_macro(*options.macro));
    const MacroEntry& entry = kMacroTable[index];
    bool attribute = entry.kind == MacroKind::Attribute;
    Outcome outcome;
    outcome.name = std::string(entry.name);
    outcome.origin =
        (attribute ? "the attribute macro `vornix::" : "the macro `vornix::") + outcome.name + "`";
    outcome.call_site = range_bytes(view, file, {0, file.size()});
    stamp_as_input(file);
    stamp_as_input(args);
    std::vector<TokenStream> inputs;
    if (attribute) inputs.push_back(std::move(args));
    inputs.push_back(std::move(file));
    outcome.item.expansion = vornix::expand(index, inputs);
    stamp_as_written_by(outcome.item.expansion.tokens, 0);
    outcomes.push_back(std::move(outcome));
    diagnose(view, outcomes);
  }

  [[nodiscard]] size_t error_count() const {
    size_t count = input_reports.size();
    for (const Outcome& outcome : outcomes) count += outcome.reports.size();
    return count;
  }

  [[nodiscard]] int status() const {
    if (!input_reports.empty()) return kExitBadInput;
    return error_count() > 0 ? kExitCompileError : kExitOk;
  }

  // The source with each expanded item replaced, or the one expansion of --macro.
  [[nodiscard]] std::string source_output() const {
    if (options.macro) {
      const TokenStream& tokens = outcomes.front().item.output();
      std::string out = pretty_print(tokens, {0, tokens.size()});
      return out.empty() ? out : out + "\n";
    }
    // Offsets are into the map's copy of the file, which the lexer may have read differently
    // from the bytes on disk.
    std::vector<PrintedItem> items;
    for (const Outcome& outcome : outcomes) {
      if (!outcome.item.within) items.push_back({*outcome.replaced, &outcome.item.output()});
    }
    return replace_items(map.text(), items);
  }

  [[nodiscard]] std::string tokens_output() const {
    if (options.macro) return dump_tokens(outcomes.front().item.expansion.tokens, view);
    std::string out;
    // Each expansion as its macro wrote it, the items nested in it still unexpanded: what the
    // compiler receives from each step.
    for (const Outcome& outcome : outcomes) {
      out += "# #[" + outcome.name + "] at " + view.place_text(outcome.call_site.lo);
      if (outcome.item.within) {
        const Outcome& holder = outcomes.at(*outcome.item.within);
        out += ", in the expansion of #[" + holder.name + "] at " +
               view.place_text(holder.call_site.lo);
      }
      out += outcome.item.beyond_limit ? ", not expanded\n" : "\n";
      out += dump_tokens(outcome.item.expansion.tokens, view);
    }
    return out;
  }

  void print_text() {
    if (input_reports.empty()) {
      std::cout << (options.tokens ? tokens_output() : source_output());
    }
    std::string errors;
    for (const Report& report : input_reports) errors += render(view, report.diagnostic) + "\n";
    for (Outcome& outcome : outcomes) {
      view.set_call_site(outcome.call_site);
      for (const Report& report : outcome.reports) {
        errors += render(view, report.diagnostic) + "\n";
      }
    }
    // As rustc: a file that cannot be read ends the run without a summary.
    size_t count = error_count();
    bool unreadable = !input_reports.empty() && input_reports.front().kind == "input";
    if (count > 0 && !unreadable) {
      errors += "error: aborting due to " +
                (count == 1 ? std::string("1 previous error")
                            : std::to_string(count) + " previous errors") +
                "\n";
    }
    std::cerr << errors;
  }

  void print_json() {
    JsonWriter json;
    json.begin_object();
    json.key("file");
    json.value(name);
    json.key("status");
    json.value(static_cast<int64_t>(status()));
    json.key("expansions");
    json.begin_array();
    for (Outcome& outcome : outcomes) {
      view.set_call_site(outcome.call_site);
      json.begin_object();
      json.key("macro");
      json.value(outcome.name);
      json.key("call_site");
      write_range(json, view, outcome.call_site);
      if (outcome.replaced) {
        json.key("replaced");
        write_range(json, view, *outcome.replaced);
      }
      if (outcome.item.within) {
        json.key("within");
        json.value(static_cast<int64_t>(*outcome.item.within));
      }
      json.key("expansion");
      if (outcome.item.expansion.stop || outcome.item.beyond_limit) {
        json.null();
      } else {
        const TokenStream& tokens = outcome.item.output();
        json.value(pretty_print(tokens, {0, tokens.size()}));
      }
      json.key("errors");
      json.begin_array();
      for (const Report& report : outcome.reports) write_report(json, view, report);
      json.end_array();
      json.end_object();
    }
    json.end_array();
    json.key("errors");
    json.begin_array();
    for (const Report& report : input_reports) write_report(json, view, report);
    json.end_array();
    if (input_reports.empty()) {
      json.key("output");
      json.value(source_output());
    }
    json.end_object();
    std::cout << json.take();
  }
};

int run(const std::vector<std::string_view>& argv) {
  std::optional<UsageError> usage_error;
  std::optional<Options> options = parse_options(argv, usage_error);
  if (!options) {
    if (!usage_error) {
      std::cout << usage_text();
      return kExitOk;
    }
    std::cerr << "error: " << usage_error->message << "\n\n" << usage_text();
    return kExitBadInput;
  }
  if (options->version) {
    std::cout << version_text();
    return kExitOk;
  }
  std::string name = options->file == "-" ? "<stdin>" : options->file;
  Run run(*options, name);
  std::string failure;
  std::optional<std::string> text = read_input(options->file, failure);
  if (!text) {
    run.input_reports.push_back({"input", Diagnostic{failure, std::nullopt, {}}});
  } else {
    run.text = std::move(*text);
    bool lexed = run.lex_piece(name, run.text, run.file);
    if (lexed && options->args) lexed = run.lex_piece("<args>", *options->args, run.args);
    if (lexed) {
      if (options->macro) {
        run.expand_one();
      } else {
        run.expand_file();
      }
    }
  }
  if (options->json) {
    run.print_json();
  } else {
    run.print_text();
  }
  return run.status();
}

}  // namespace
}  // namespace vornix::tool

int main(int argc, char** argv) {
#ifdef _WIN32
  // Text mode would write every "\n" as CRLF and read CRLF in the input as "\n": the tool gives
  // the same bytes on every system, and reads standard input as it reads a file.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    return vornix::tool::run(args);
  } catch (const std::exception& e) {
    std::cerr << "error: internal error: " << e.what() << "\n";
    return 2;
  }
}
