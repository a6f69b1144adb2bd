#pragma once

// The syntax trees. Nodes live in the arenas of one `Ast` and refer to each other by 32-bit
// index, so a tree of any depth is destroyed without recursion. Every node records the token
// range it was read from in the parser's source stream: printing an unchanged node is copying
// that range (see printer.h), which keeps every token, spacing, delimiter and span.

#include <cstdint>

#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

using NodeId = uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;
using PathId = NodeId;
using TypeId = NodeId;
using ExprId = NodeId;
using PatId = NodeId;
using GenericArgsId = NodeId;

// --- Paths --------------------------------------------------------------------------------

enum class GenericArgKind : uint8_t {
  Lifetime,    // 'a
  Type,        // T
  Const,       // 3, { N + 1 }, -1
  AssocType,   // Item = T          (ident, generic args of the ident optional, type)
  AssocConst,  // N = 3             (ident, expr)
  Constraint,  // Item: Bound + 'a  (ident, bounds range)
};

struct GenericArg {
  GenericArgKind kind;
  TokenRange range;
  TokenIndex ident = kNoToken;  // AssocType / AssocConst / Constraint: the name
  TypeId type = kNoNode;        // Type / AssocType
  ExprId expr = kNoNode;        // Const / AssocConst
};

struct GenericArgsNode {
  TokenRange range;
  bool parenthesized = false;  // Fn(A, B) -> C
  Vec<GenericArg> args;        // angle-bracketed: in order
  Vec<TypeId> inputs;          // parenthesized: the inputs
  TypeId output = kNoNode;     // parenthesized: the output type, when written
};

struct PathSegment {
  TokenIndex ident;  // an identifier or one of the keywords crate/self/super/Self
  GenericArgsId args = kNoNode;
};

struct PathNode {
  TokenRange range;
  bool leading_colon = false;
  // <T as Trait>::Assoc: the qualified self type, and how many of `segments` belong to the
  // trait part (0 for <T>::Assoc).
  TypeId qself = kNoNode;
  uint32_t qself_position = 0;
  Vec<PathSegment> segments;
};

// --- Types --------------------------------------------------------------------------------

enum class TypeKind : uint8_t {
  Path,         // path (with qself when written)
  Reference,    // &'a mut T
  Ptr,          // *const T, *mut T
  Slice,        // [T]
  Array,        // [T; N]
  Tuple,        // (), (T,), (A, B)
  Paren,        // (T)
  Never,        // !
  Infer,        // _
  ImplTrait,    // impl Bound + ...
  TraitObject,  // dyn Bound + ..., or a bare trait object
  BareFn,       // for<'a> unsafe extern "C" fn(A, ...) -> R
  Macro,        // m!(...)
  Group,        // a group without delimiters around one type
};

struct TypeNode {
  TypeKind kind;
  TokenRange range;
  PathId path = kNoNode;             // Path (also the trait path of Macro)
  TypeId elem = kNoNode;             // Reference, Ptr, Slice, Array, Paren, Group
  ExprId len = kNoNode;              // Array
  Vec<TypeId> elems = {};            // Tuple
  TokenIndex mutability = kNoToken;  // Reference: `mut`; Ptr: `mut` or `const`
};

// --- Expressions ----------------------------------------------------------------------------
// Expressions are read to find where they end and to tell a lone literal; their inside is kept
// only as tokens.

enum class ExprKind : uint8_t {
  Lit,  // a literal token, or `true` / `false`
  Path,
  Other,  // anything else: kept as its token range
};

struct ExprNode {
  ExprKind kind;
  TokenRange range;
  TokenIndex lit = kNoToken;  // Lit: the literal token (or the `true`/`false` identifier)
  PathId path = kNoNode;      // Path
};

// --- Patterns -------------------------------------------------------------------------------

enum class PatKind : uint8_t {
  Ident,        // ref mut name @ subpat
  Or,           // a | b
  Reference,    // &mut pat
  Slice,        // [a, b]
  Tuple,        // (a, b), (a,), (), (..)
  TupleStruct,  // Path(a, b)
  Struct,       // Path { a, b: c, .. }
  Type,         // pat: Type
  Paren,        // (pat)
  ConstBlock,   // const { ... }
  Lit,          // literal, negative literal
  Macro,        // m!(...)
  Path,         // a path, qualified paths included
  Range,        // a..=b, ..=b, a..
  Rest,         // ..
  Wild,         // _
};

struct PatNode {
  PatKind kind;
  TokenRange range;
  TokenIndex by_ref = kNoToken;      // Ident: `ref`
  TokenIndex mutability = kNoToken;  // Ident: `mut`; Reference: `mut`
  TokenIndex ident = kNoToken;       // Ident: the name
  PatId sub = kNoNode;               // Ident: the @ subpattern; Reference, Type, Paren: inner
  PathId path = kNoNode;             // TupleStruct, Struct, Path
  TypeId type = kNoNode;             // Type
  Vec<PatId> elems;                  // Or, Slice, Tuple, TupleStruct: elements; Struct: fields'
                                     // patterns (a shorthand field's pattern is its binding)
};

// All nodes of one parse.
struct Ast {
  Vec<PathNode> paths;
  Vec<GenericArgsNode> generic_args;
  Vec<TypeNode> types;
  Vec<ExprNode> exprs;
  Vec<PatNode> pats;

  template <class Node>
  static NodeId add(Vec<Node>& arena, Node node) {
    arena.push_back(std::move(node));
    return static_cast<NodeId>(arena.size() - 1);
  }
};

}  // namespace syntax
