#pragma once

// The syntax trees. Nodes live in the arenas of one `Ast` and refer to each other by 32-bit
// handle, so a tree of any depth is destroyed without recursion. Every node records the token
// range it was read from in the parser's source stream: printing an unchanged node is copying
// that range (see printer.h), which keeps every token, spacing, delimiter and span.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

// The absent node, which every kind of handle can hold: `kNoNode` is assigned to and compared
// with a handle of any kind.
struct NoNode {};
inline constexpr NoNode kNoNode{};

// A handle to a node of type `Node`: its index in the arena of `Node`s. Handles of different
// kinds are different types, so a handle of one arena cannot subscript another or be stored
// where a handle of another kind belongs.
template <class Node>
struct NodeId {
  uint32_t index = UINT32_MAX;

  constexpr NodeId() = default;
  // Implicit, so that `kNoNode` reads the same for every kind.
  constexpr NodeId(NoNode /*none*/) {}
  constexpr explicit NodeId(uint32_t i) : index(i) {}

  friend constexpr bool operator==(NodeId, NodeId) = default;
  friend constexpr bool operator==(NodeId id, NoNode /*none*/) { return id.index == UINT32_MAX; }
};

struct PathNode;
struct GenericArgsNode;
struct TypeNode;
struct ExprNode;
struct PatNode;
using PathId = NodeId<PathNode>;
using GenericArgsId = NodeId<GenericArgsNode>;
using TypeId = NodeId<TypeNode>;
using ExprId = NodeId<ExprNode>;
using PatId = NodeId<PatNode>;

// The nodes of one kind, subscripted only by handles of that kind.
template <class Node>
class Arena {
 public:
  NodeId<Node> add(Node node) {
    nodes_.push_back(std::move(node));
    return NodeId<Node>(static_cast<uint32_t>(nodes_.size() - 1));
  }
  [[nodiscard]] Node& operator[](NodeId<Node> id) { return nodes_[id.index]; }
  [[nodiscard]] const Node& operator[](NodeId<Node> id) const { return nodes_[id.index]; }
  void reserve(size_t count) { nodes_.reserve(count); }

 private:
  Vec<Node> nodes_;
};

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
  Arena<PathNode> paths;
  Arena<GenericArgsNode> generic_args;
  Arena<TypeNode> types;
  Arena<ExprNode> exprs;
  Arena<PatNode> pats;
};

}  // namespace syntax
