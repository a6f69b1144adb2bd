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

// Handles: the index of a node in the arena of its kind. Each kind is its own type, so a handle
// of one arena cannot subscript another or be stored where a handle of another kind belongs; a
// handle is made by its arena (or spelled out, as `TypeId{i}`), never converted from a number.
enum class PathId : uint32_t {};
enum class GenericArgsId : uint32_t {};
enum class TypeId : uint32_t {};
enum class ExprId : uint32_t {};
enum class PatId : uint32_t {};

// Whether `T` is one of the handle types.
template <class T>
inline constexpr bool kIsNodeId = false;
template <>
inline constexpr bool kIsNodeId<PathId> = true;
template <>
inline constexpr bool kIsNodeId<GenericArgsId> = true;
template <>
inline constexpr bool kIsNodeId<TypeId> = true;
template <>
inline constexpr bool kIsNodeId<ExprId> = true;
template <>
inline constexpr bool kIsNodeId<PatId> = true;

// The absent node. Every kind of handle can hold it, so `kNoNode` is assigned to and compared
// with a handle of any kind (and with nothing else).
struct NoNode {
  template <class Id>
  requires kIsNodeId<Id>
  constexpr operator Id() const {  // NOLINT: implicit by design, to every kind
    return Id{UINT32_MAX};
  }
  template <class Id>
  requires kIsNodeId<Id>
  friend constexpr bool operator==(Id id, NoNode /*none*/) {
    return static_cast<uint32_t>(id) == UINT32_MAX;
  }
};
inline constexpr NoNode kNoNode{};

// Handles of one kind, in order. The indices are what is stored, so that every kind shares one
// instance of the list's growth code; what goes in and comes out is a handle of this kind only.
template <class Id>
class NodeList {
 public:
  [[nodiscard]] size_t size() const { return indices_.size(); }
  [[nodiscard]] bool empty() const { return indices_.empty(); }
  [[nodiscard]] Id operator[](size_t i) const { return Id{indices_[i]}; }
  [[nodiscard]] Id back() const { return Id{indices_.back()}; }
  void push_back(Id id) { indices_.push_back(static_cast<uint32_t>(id)); }
  void pop_back() { indices_.pop_back(); }
  void append(const NodeList& other) {
    indices_.append(other.indices_.begin(), other.indices_.end());
  }
  void clear() { indices_.clear(); }

 private:
  Vec<uint32_t> indices_;
};

// The nodes of one kind, subscripted only by handles of that kind.
template <class Node, class Id>
class Arena {
 public:
  Id add(Node node) {
    nodes_.push_back(std::move(node));
    return Id{static_cast<uint32_t>(nodes_.size() - 1)};
  }
  [[nodiscard]] Node& operator[](Id id) { return nodes_[static_cast<uint32_t>(id)]; }
  [[nodiscard]] const Node& operator[](Id id) const { return nodes_[static_cast<uint32_t>(id)]; }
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
  NodeList<TypeId> inputs;     // parenthesized: the inputs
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
  NodeList<TypeId> elems = {};       // Tuple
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
  NodeList<PatId> elems;             // Or, Slice, Tuple, TupleStruct: elements; Struct: fields'
                                     // patterns (a shorthand field's pattern is its binding)
};

// All nodes of one parse.
struct Ast {
  Arena<PathNode, PathId> paths;
  Arena<GenericArgsNode, GenericArgsId> generic_args;
  Arena<TypeNode, TypeId> types;
  Arena<ExprNode, ExprId> exprs;
  Arena<PatNode, PatId> pats;
};

}  // namespace syntax
