#include "tools/invocations.h"

#include <algorithm>

#include "src/lib.h"
#include "tools/cfg_predicate.h"
#include "tools/item_shape.h"

namespace vornix::tool {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::TokenIndex;
using syntax::TokenRange;
using syntax::TokenStream;

std::optional<Runtime> parse_runtime(std::string_view text) {
  if (text == "multi") return Runtime::Multi;
  if (text == "rt") return Runtime::Rt;
  if (text == "none") return Runtime::None;
  return std::nullopt;
}

namespace {

// The attributes of the table, with the name under which the runtime library re-exports each
// and the runtime that it was built with then.
struct Attribute {
  std::string_view name;
  std::string_view written_as;
  Runtime runtime;
};

constexpr Attribute kAttributes[] = {
#define VORNIX_ATTRIBUTE(name, entry, written_as, runtime) {#name, #written_as, Runtime::runtime},
#define VORNIX_FUNCTION_LIKE(name, entry)
#include "src/macros.def"
#undef VORNIX_ATTRIBUTE
#undef VORNIX_FUNCTION_LIKE
};

// The table's attribute that `#[vornix::NAME]` stands for under `runtime`: the one re-exported
// as NAME for that runtime, else the attribute named NAME itself; empty when there is none.
std::string_view table_attribute_for(std::string_view name, Runtime runtime) {
  for (const Attribute& attribute : kAttributes) {
    if (attribute.written_as == name && attribute.runtime == runtime) return attribute.name;
  }
  for (const Attribute& attribute : kAttributes) {
    if (attribute.name == name) return attribute.name;
  }
  return {};
}

bool is_path_sep(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  return i + 1 < end && ts.is_punct(i, ':') && ts.spacing(i) == Spacing::Joint &&
         ts.is_punct(i + 1, ':');
}

bool is_outer_attribute(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  return i + 1 < end && ts.is_punct(i, '#') && ts.is_group(i + 1) &&
         ts.delimiter(i + 1) == Delimiter::Bracket;
}

bool is_inner_attribute(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  return i + 2 < end && ts.is_punct(i, '#') && ts.is_punct(i + 1, '!') && ts.is_group(i + 2) &&
         ts.delimiter(i + 2) == Delimiter::Bracket;
}

struct Matched {
  uint32_t macro_index;
  std::string path;
  TokenRange args;
};

// attribute content = "::"? CRATE "::" NAME group?
std::optional<Matched> match_attribute(const TokenStream& ts, TokenIndex bracket,
                                       std::string_view crate_alias, Runtime runtime) {
  TokenIndex end = ts.group_end(bracket);
  TokenIndex i = bracket + 1;
  std::string path;
  if (is_path_sep(ts, i, end)) {
    path = "::";
    i += 2;
  }
  if (i >= end || !ts.is_ident(i)) return std::nullopt;
  std::string_view crate = ts.text(i);
  if (crate != "vornix" && (crate_alias.empty() || crate != crate_alias)) return std::nullopt;
  if (!is_path_sep(ts, i + 1, end) || i + 3 >= end || !ts.is_ident(i + 3)) return std::nullopt;
  std::string_view name = ts.text(i + 3);
  std::string_view table_name = table_attribute_for(name, runtime);
  if (table_name.empty()) return std::nullopt;
  i += 4;
  TokenRange args{i, i};
  if (i < end) {
    if (!ts.is_group(i) || ts.delimiter(i) == Delimiter::None || ts.next_tree(i) != end) {
      return std::nullopt;
    }
    args = {i + 1, ts.group_end(i)};
  }
  int index = find_macro(table_name);
  if (index < 0) return std::nullopt;
  path += std::string(crate) + "::" + std::string(name);
  return Matched{static_cast<uint32_t>(index), std::move(path), args};
}

// What a range of trees holds, which says where items can start in it.
enum class Scope : uint8_t {
  Items,       // a file, module, impl, trait or extern block: one item after another
  Statements,  // a block of code: items among statements; also the fields of a struct
  Trees,       // the rest (parentheses, brackets, item headers): blocks nested in expressions
};

struct ScopeRange {
  TokenRange range;
  Scope scope;
};

// The scan over a stream. Work is a stack of ranges, not recursion: nesting depth costs memory,
// never the call stack, and every token is visited once.
class InvocationScan {
 public:
  InvocationScan(const TokenStream& ts, std::string_view crate_alias, Runtime runtime)
      : ts_(ts), crate_alias_(crate_alias), runtime_(runtime) {}

  std::vector<Invocation> run() {
    pending_.push_back({{0, ts_.size()}, Scope::Items});
    while (!pending_.empty()) {
      ScopeRange next = pending_.back();
      pending_.pop_back();
      switch (next.scope) {
        case Scope::Items:
          scan_items(next.range);
          break;
        case Scope::Statements:
          scan_statements(next.range);
          break;
        case Scope::Trees:
          scan_trees(next.range);
          break;
      }
    }
    std::sort(found_.begin(), found_.end(), [](const Invocation& a, const Invocation& b) {
      return a.replaced.begin < b.replaced.begin;
    });
    return std::move(found_);
  }

 private:
  void push(TokenIndex begin, TokenIndex end, Scope scope) {
    if (begin < end) pending_.push_back({{begin, end}, scope});
  }

  void push_group(TokenIndex group) {
    Scope scope = ts_.delimiter(group) == Delimiter::Brace ? Scope::Statements : Scope::Trees;
    push(group + 1, ts_.group_end(group), scope);
  }

  // The outer attributes from `i`; returns the index after them.
  TokenIndex take_attributes(TokenIndex i, TokenIndex end) {
    attributes_.clear();
    while (is_outer_attribute(ts_, i, end)) {
      attributes_.push_back(i);
      i = ts_.next_tree(i + 1);
    }
    return i;
  }

  [[nodiscard]] bool attributes_remove() const {
    return std::any_of(attributes_.begin(), attributes_.end(),
                       [&](TokenIndex a) { return removes_by_cfg(ts_, a + 1); });
  }

  // The item at `body_begin` with the attributes just taken, which start at `item_begin`: an
  // invocation, or a container of further items, unless the attributes remove it.
  void take_item(TokenIndex item_begin, TokenIndex body_begin, const ItemShape& shape) {
    if (attributes_remove()) return;
    for (TokenIndex attribute : attributes_) {
      std::optional<Matched> matched = match_attribute(ts_, attribute + 1, crate_alias_, runtime_);
      if (!matched) continue;
      // Inner annotated items are the expansion's business: the compiler expands them in what
      // this one writes, so the scan does not look inside.
      Invocation invocation;
      invocation.macro_index = matched->macro_index;
      invocation.path = std::move(matched->path);
      invocation.replaced = {item_begin, shape.end};
      invocation.attribute = attribute;
      invocation.args = matched->args;
      for (TokenIndex other : attributes_) {
        if (other != attribute) invocation.item_parts.push_back({other, ts_.next_tree(other + 1)});
      }
      invocation.item_parts.push_back({body_begin, shape.end});
      found_.push_back(std::move(invocation));
      return;
    }
    if (shape.opaque) return;
    if (shape.body == syntax::kNoToken) {
      push(body_begin, shape.end, Scope::Trees);
      return;
    }
    push(body_begin, shape.body, Scope::Trees);
    push(shape.body + 1, ts_.group_end(shape.body),
         shape.body_kind == BodyKind::Items ? Scope::Items : Scope::Statements);
  }

  // An inner attribute that removes the whole module or block it starts.
  [[nodiscard]] bool inner_attribute_removes(TokenIndex i) const {
    return removes_by_cfg(ts_, i + 2);
  }

  // Item* : every tree sequence up to a `;` or brace group is an item.
  void scan_items(TokenRange range) {
    TokenIndex i = range.begin;
    while (i < range.end) {
      if (is_inner_attribute(ts_, i, range.end)) {
        if (inner_attribute_removes(i)) return;
        i = ts_.next_tree(i + 2);
        continue;
      }
      TokenIndex item_begin = i;
      i = take_attributes(i, range.end);
      if (i >= range.end) break;
      std::optional<ItemShape> shape = item_shape_at(ts_, i, range.end, true);
      ItemShape item = shape ? *shape : any_item_at(ts_, i, range.end);
      take_item(item_begin, i, item);
      i = item.end;
    }
  }

  // Statement* : items where a statement starts, the rest scanned for nested blocks.
  void scan_statements(TokenRange range) {
    TokenIndex i = range.begin;
    bool at_start = true;
    while (i < range.end) {
      if (is_inner_attribute(ts_, i, range.end)) {
        if (inner_attribute_removes(i)) return;
        i = ts_.next_tree(i + 2);
        continue;
      }
      if (is_outer_attribute(ts_, i, range.end) || at_start) {
        TokenIndex item_begin = i;
        i = take_attributes(i, range.end);
        at_start = true;
        if (std::optional<ItemShape> item = item_shape_at(ts_, i, range.end, false)) {
          take_item(item_begin, i, *item);
          i = item->end;
          continue;
        }
        // Attributes on statements and expressions invoke no attribute macro; a removing one
        // removes the statement.
        if (attributes_remove()) i = statement_end(i, range.end);
        if (i != item_begin) continue;
      }
      i = scan_tree(i, range.end, at_start);
    }
  }

  // (Tree | Attribute Tree)* : attributes on parameters, fields and arguments invoke nothing.
  void scan_trees(TokenRange range) {
    TokenIndex i = range.begin;
    bool unused = false;
    while (i < range.end) {
      if (is_outer_attribute(ts_, i, range.end)) {
        i = take_attributes(i, range.end);
        if (attributes_remove()) {
          while (i < range.end && !ts_.is_punct(i, ',')) i = ts_.next_tree(i);
        }
        continue;
      }
      i = scan_tree(i, range.end, unused);
    }
  }

  // One tree of code at `i`, or a whole macro call, whose tokens are not code; returns where
  // the next one starts and whether a statement can start there.
  TokenIndex scan_tree(TokenIndex i, TokenIndex end, bool& at_start) {
    if (std::optional<TokenIndex> group = macro_call_group(ts_, i, end)) {
      at_start = ts_.delimiter(*group) == Delimiter::Brace;
      return ts_.next_tree(*group);
    }
    if (ts_.is_group(i)) {
      push_group(i);
      at_start = ts_.delimiter(i) == Delimiter::Brace;
      return ts_.next_tree(i);
    }
    at_start = ts_.is_punct(i, ';');
    return i + 1;
  }

  // The end of the statement at `i` that a removing attribute takes away: through its `;`, or
  // through its block (and `else` blocks) when it is an expression ending with one.
  [[nodiscard]] TokenIndex statement_end(TokenIndex i, TokenIndex end) const {
    bool block_like =
        i < end && (ts_.is_group(i) || ts_.is_ident(i, "if") || ts_.is_ident(i, "match") ||
                    ts_.is_ident(i, "loop") || ts_.is_ident(i, "while") || ts_.is_ident(i, "for") ||
                    ts_.is_ident(i, "unsafe"));
    for (TokenIndex k = i; k < end; k = ts_.next_tree(k)) {
      if (ts_.is_punct(k, ';')) return k + 1;
      if (block_like && ts_.is_group(k) && ts_.delimiter(k) == Delimiter::Brace) {
        TokenIndex after = ts_.next_tree(k);
        if (after >= end || !ts_.is_ident(after, "else")) return after;
        k = after;
      }
    }
    return end;
  }

  const TokenStream& ts_;
  std::string_view crate_alias_;
  Runtime runtime_;
  std::vector<ScopeRange> pending_;
  std::vector<TokenIndex> attributes_;
  std::vector<Invocation> found_;
};

}  // namespace

std::vector<Invocation> find_invocations(const TokenStream& file, std::string_view crate_alias,
                                         Runtime runtime) {
  return InvocationScan(file, crate_alias, runtime).run();
}

TokenStream args_tokens(const TokenStream& file, const Invocation& invocation) {
  TokenStream out;
  out.append_range(file, invocation.args);
  return out;
}

TokenStream item_tokens(const TokenStream& file, const Invocation& invocation) {
  TokenStream out;
  for (TokenRange part : invocation.item_parts) out.append_range(file, part);
  return out;
}

}  // namespace vornix::tool
