// Handles of the syntax trees: a handle of one kind of node never reaches another kind's arena
// or field. Every check here is made by the compiler; the file has nothing to run.

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "syntax/ast.h"

namespace syntax {
namespace {

template <class Node, class Handle>
concept subscripts = requires(const Arena<Node>& arena, Handle handle) {
  arena[handle];
};

template <class Container, class Handle>
concept accepts = requires(Container& container, Handle handle) {
  container.push_back(handle);
};

// Every kind against every kind: only the arena's own handles subscript it.
template <class Node, class... Others>
constexpr bool only_own_handles() {
  return (... && (subscripts<Node, NodeId<Others>> == std::same_as<Node, Others>));
}
template <class... Nodes>
constexpr bool each_only_own_handles() {
  return (... && only_own_handles<Nodes, Nodes...>());
}
static_assert(each_only_own_handles<PathNode, GenericArgsNode, TypeNode, ExprNode, PatNode>());

// Nor does a bare index, or anything else that converts to one.
static_assert(!subscripts<TypeNode, uint32_t>);
static_assert(!subscripts<TypeNode, int>);
static_assert(!std::is_convertible_v<uint32_t, TypeId>);
static_assert(!std::is_convertible_v<TypeId, uint32_t>);

// The fields and lists that hold handles take only their own kind; the absent node goes anywhere.
static_assert(!std::is_assignable_v<decltype((std::declval<PatNode&>().path)), PatId>);
static_assert(!std::is_assignable_v<decltype((std::declval<TypeNode&>().len)), TypeId>);
static_assert(!std::is_assignable_v<decltype((std::declval<GenericArgsNode&>().output)), ExprId>);
static_assert(!accepts<decltype(TypeNode::elems), ExprId>);
static_assert(!accepts<decltype(PatNode::elems), TypeId>);
static_assert(accepts<decltype(PatNode::elems), PatId>);
static_assert(std::is_assignable_v<decltype((std::declval<ExprNode&>().path)), NoNode>);
static_assert(std::is_assignable_v<decltype((std::declval<PatNode&>().sub)), NoNode>);

// An arena hands out handles of its own kind.
static_assert(std::same_as<decltype(std::declval<Arena<ExprNode>&>().add(ExprNode{})), ExprId>);

// A handle costs what the index it replaces cost.
static_assert(sizeof(PathId) == sizeof(uint32_t) && sizeof(TypeId) == sizeof(uint32_t));
static_assert(std::is_trivially_copyable_v<TypeId> && std::is_trivially_destructible_v<TypeId>);
static_assert(TypeId() == kNoNode && TypeId(kNoNode) == kNoNode && TypeId(0) != kNoNode);

}  // namespace
}  // namespace syntax
