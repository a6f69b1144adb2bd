// Handles of the syntax trees: a handle of one kind of node never reaches another kind's arena
// or field. Every check here is made by the compiler; the file has nothing to run.

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "syntax/ast.h"

namespace syntax {
namespace {

template <class Container, class Handle>
concept subscripts = requires(const Container& container, Handle handle) {
  container[handle];
};

template <class A, class B>
concept comparable = requires(A a, B b) {
  a == b;
};

template <class Container, class Handle>
concept accepts = requires(Container& container, Handle handle) {
  container.push_back(handle);
};

// How many of the handle kinds subscript `Arena`: exactly one, its own, for every arena.
template <class Arena>
constexpr int kinds_accepted() {
  return subscripts<Arena, PathId> + subscripts<Arena, GenericArgsId> + subscripts<Arena, TypeId> +
         subscripts<Arena, ExprId> + subscripts<Arena, PatId>;
}
static_assert(subscripts<decltype(Ast::paths), PathId> &&
              kinds_accepted<decltype(Ast::paths)>() == 1);
static_assert(subscripts<decltype(Ast::generic_args), GenericArgsId> &&
              kinds_accepted<decltype(Ast::generic_args)>() == 1);
static_assert(subscripts<decltype(Ast::types), TypeId> &&
              kinds_accepted<decltype(Ast::types)>() == 1);
static_assert(subscripts<decltype(Ast::exprs), ExprId> &&
              kinds_accepted<decltype(Ast::exprs)>() == 1);
static_assert(subscripts<decltype(Ast::pats), PatId> && kinds_accepted<decltype(Ast::pats)>() == 1);

// Nor does a bare index subscript an arena, become a handle or come out of one.
static_assert(!subscripts<decltype(Ast::types), uint32_t>);
static_assert(!subscripts<decltype(Ast::types), int>);
static_assert(!std::is_convertible_v<uint32_t, TypeId>);
static_assert(!std::is_convertible_v<TypeId, uint32_t>);
static_assert(!comparable<TypeId, ExprId>);
static_assert(!comparable<TypeId, uint32_t>);

// The fields and lists that hold handles take only their own kind.
static_assert(!std::is_assignable_v<decltype((std::declval<PatNode&>().path)), PatId>);
static_assert(!std::is_assignable_v<decltype((std::declval<TypeNode&>().len)), TypeId>);
static_assert(!std::is_assignable_v<decltype((std::declval<GenericArgsNode&>().output)), ExprId>);
static_assert(!accepts<decltype(TypeNode::elems), ExprId>);
static_assert(!accepts<decltype(TypeNode::elems), uint32_t>);
static_assert(!accepts<decltype(PatNode::elems), TypeId>);
static_assert(accepts<decltype(PatNode::elems), PatId>);

// The absent node goes into a handle of any kind, and into nothing else.
static_assert(std::is_assignable_v<decltype((std::declval<ExprNode&>().path)), NoNode>);
static_assert(std::is_assignable_v<decltype((std::declval<PatNode&>().sub)), NoNode>);
static_assert(!std::is_convertible_v<NoNode, GenericArgKind>);
static_assert(!std::is_convertible_v<NoNode, uint32_t>);
static_assert(!comparable<GenericArgKind, NoNode>);
static_assert(comparable<TypeId, NoNode> && comparable<NoNode, PatId>);
static_assert(TypeId(kNoNode) == kNoNode && kNoNode == PatId(kNoNode) && TypeId{0} != kNoNode);

// An arena hands out handles of its own kind.
static_assert(std::same_as<decltype(std::declval<Ast&>().exprs.add(ExprNode{})), ExprId>);

// A handle costs what the index it replaces cost.
static_assert(sizeof(PathId) == sizeof(uint32_t) && sizeof(TypeId) == sizeof(uint32_t));
static_assert(std::is_trivially_copyable_v<TypeId> && std::is_trivially_copyable_v<PatId>);

}  // namespace
}  // namespace syntax
