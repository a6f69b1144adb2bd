#pragma once

// Deeply nested macro inputs, one per recursive path of the readers that a macro reaches (types,
// generic parameters, patterns, expressions and blocks, in the item and in the arguments), as
// source text with the nesting as a parameter. Prefix chains that the readers take in a loop
// (`- - x`, `&x` patterns) are not among them. Shared by the stack tests and the stress test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/lib.h"
#include "syntax/lexer.h"
#include "syntax/token_stream.h"

namespace vornix::testing {

inline std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Macro table indices used below.
inline constexpr uint32_t kMain = 0;
inline constexpr uint32_t kCleanPattern = 7;

// One invocation: the arguments and the item of an attribute macro, or the input of a
// function-like one (in `item`).
struct Invocation {
  uint32_t macro;
  std::string args;
  std::string item;
};

struct DeepShape {
  const char* name;
  Invocation (*make)(size_t levels);
};

inline Invocation returning(std::string type) {
  return {kMain, "", "async fn main() -> " + type + " {}"};
}
inline Invocation with_param(std::string pattern) {
  return {kMain, "", "async fn f(" + pattern + ": u8) {}"};
}
inline Invocation named(std::string expr) {
  return {kMain, "name = " + expr, "async fn main() {}"};
}
inline Invocation pattern(std::string pat) {
  return {kCleanPattern, "", pat};
}

inline const DeepShape kDeepShapes[] = {
    // Types, in the return type.
    {"option types",
     [](size_t n) { return returning(repeat("Option<", n) + "u8" + repeat(">", n)); }},
    {"references", [](size_t n) { return returning(repeat("&", n) + "T"); }},
    {"mut references", [](size_t n) { return returning(repeat("&'a mut ", n) + "T"); }},
    {"pointers", [](size_t n) { return returning(repeat("*const ", n) + "T"); }},
    {"paren types", [](size_t n) { return returning(repeat("(", n) + "T" + repeat(")", n)); }},
    {"tuple types", [](size_t n) { return returning(repeat("(", n) + "T" + repeat(",)", n)); }},
    {"slice types", [](size_t n) { return returning(repeat("[", n) + "T" + repeat("]", n)); }},
    {"qualified", [](size_t n) { return returning(repeat("<", n) + "T" + repeat(">::A", n)); }},
    {"fn pointers", [](size_t n) { return returning(repeat("fn() -> ", n) + "T"); }},
    {"fn args", [](size_t n) { return returning(repeat("fn(", n) + "T" + repeat(")", n)); }},
    {"dyn bounds", [](size_t n) { return returning(repeat("dyn A<", n) + "T" + repeat(">", n)); }},
    {"fn traits", [](size_t n) { return returning(repeat("F(", n) + "T" + repeat(")", n)); }},
    {"binders",
     [](size_t n) { return returning("impl " + repeat("for<T: ", n) + "X" + repeat("> X", n)); }},
    {"array lengths",
     [](size_t n) { return returning("[u8; " + repeat("{", n) + "1" + repeat("}", n) + "]"); }},
    {"const args",
     [](size_t n) { return returning("A<" + repeat("{", n) + "1" + repeat("}", n) + ">"); }},
    // Generic parameters and parameters.
    {"generic bounds",
     [](size_t n) {
       return Invocation{
           kMain, "", "async fn f<T: " + repeat("for<U: ", n) + "X" + repeat("> X", n) + ">() {}"};
     }},
    {"param types",
     [](size_t n) {
       return Invocation{kMain, "", "async fn f(x: " + repeat("&", n) + "u8) {}"};
     }},
    {"param parens", [](size_t n) { return with_param(repeat("(", n) + "x" + repeat(")", n)); }},
    {"param tuple structs",
     [](size_t n) { return with_param(repeat("S(", n) + "x" + repeat(")", n)); }},
    {"param slices", [](size_t n) { return with_param(repeat("[", n) + "x" + repeat("]", n)); }},
    {"param bindings", [](size_t n) { return with_param(repeat("x @ ", n) + "_"); }},
    // Expressions and blocks, in the arguments.
    {"paren args", [](size_t n) { return named(repeat("(", n) + "1" + repeat(")", n)); }},
    {"arrays", [](size_t n) { return named(repeat("[", n) + "1" + repeat("]", n)); }},
    {"sums", [](size_t n) { return named(repeat("a+(", n) + "a" + repeat(")", n)); }},
    {"blocks", [](size_t n) { return named(repeat("{", n) + repeat("}", n)); }},
    {"closures", [](size_t n) { return named(repeat("|x| ", n) + "x"); }},
    {"match arms",
     [](size_t n) { return named(repeat("match x { _ => ", n) + "1" + repeat(" }", n)); }},
    {"if statements",
     [](size_t n) { return named("{ " + repeat("if a { ", n) + repeat("} ", n) + "}"); }},
    // Patterns, in the selection helper.
    {"pattern tuples",
     [](size_t n) { return pattern(repeat("(", n) + "ref x" + repeat(",)", n)); }},
    {"pattern tuple structs",
     [](size_t n) { return pattern(repeat("Some(", n) + "ref x" + repeat(")", n)); }},
    {"pattern slices", [](size_t n) { return pattern(repeat("[", n) + "mut x" + repeat("]", n)); }},
    {"pattern bindings", [](size_t n) { return pattern(repeat("ref x @ ", n) + "_"); }},
};

// The invocation's input streams, lexed.
inline std::vector<syntax::TokenStream> lex_inputs(const Invocation& call) {
  std::vector<syntax::TokenStream> inputs;
  if (input_streams(call.macro) == 2) inputs.push_back(syntax::lex(call.args).tokens);
  inputs.push_back(syntax::lex(call.item).tokens);
  return inputs;
}

}  // namespace vornix::testing
