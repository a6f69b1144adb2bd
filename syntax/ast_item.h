#pragma once

// Attributes, meta items, visibility, generics and function signatures.

#include "syntax/ast.h"
#include "syntax/vec.h"

namespace syntax {

enum class AttrStyle : uint8_t { Outer, Inner };
enum class MetaKind : uint8_t { Path, List, NameValue };

// A meta item: `path`, `path(...)` / `path[...]` / `path{...}`, or `path = expr`.
struct Meta {
  MetaKind kind;
  TokenRange range;  // the whole item, first token to the last token of its value
  PathId path;
  TokenIndex group = kNoToken;  // List: the delimited group
  TokenIndex eq = kNoToken;     // NameValue: `=`
  ExprId value = kNoNode;       // NameValue: the value
};

// `#[...]` or `#![...]`.
struct Attribute {
  AttrStyle style;
  TokenRange range;  // `#` through the bracket group
  TokenIndex pound;
  TokenIndex bang = kNoToken;  // Inner only
  TokenIndex bracket;
  Meta meta;  // the content
};

enum class VisKind : uint8_t { Inherited, Public, Restricted };

// none, `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`.
struct Visibility {
  VisKind kind = VisKind::Inherited;
  TokenRange range;  // empty for Inherited
};

struct Generics {
  TokenRange params;        // `<...>`, empty when absent
  TokenRange where_clause;  // `where ...`, empty when absent
};

// One parameter of a function.
struct FnArg {
  TokenRange range;       // attributes included
  bool receiver = false;  // self, mut self, &self, &'a mut self, self: Type
  PatId pat = kNoNode;    // typed parameter: the pattern
  TypeId type = kNoNode;  // typed parameter, or `self: Type`
};

struct Signature {
  TokenRange range;
  TokenIndex constness = kNoToken;
  TokenIndex asyncness = kNoToken;
  TokenIndex unsafety = kNoToken;
  TokenIndex abi_extern = kNoToken;  // `extern`
  TokenIndex abi_name = kNoToken;    // the ABI string literal, when written
  TokenIndex fn_token = kNoToken;
  TokenIndex ident = kNoToken;
  Generics generics;
  TokenIndex params_group = kNoToken;  // the parenthesis group of the parameters
  Vec<FnArg> inputs;
  TokenIndex variadic = kNoToken;  // the first `.` of a `...` parameter
  TokenIndex arrow = kNoToken;     // `->`, first of its two tokens
  TypeId output = kNoNode;         // the return type, when declared
  // Printing leaves out `async` once this is set.
  bool async_cleared = false;
};

}  // namespace syntax
