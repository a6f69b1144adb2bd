/*
 * Generates the wrapper function as tokens. `parse_knobs` settles the crate path and the spans for
 * errors, then has `setup` bind the old body to a variable named `body` and `runtime_block` build
 * the runtime and block on that variable. The two pieces are joined only by that name, so the
 * setup has to precede the block in the output. Spans are chosen token by token, since they decide
 * both where the compiler reports an error and how names resolve.
 */
#include "src/entry/generate.h"

#include "syntax/printer.h"
#include "syntax/token_builder.h"
#include "syntax/vec.h"

namespace vornix::entry {

using syntax::Span;
using syntax::TokenBuilder;
using syntax::TokenStream;

bool contains_impl_trait(const syntax::Ast& ast, syntax::TypeId type) {
  // An explicit work list: the answer is whether any type reached this way is `impl Trait`, and
  // a type may nest arbitrarily deep.
  syntax::NodeList<syntax::TypeId> pending;
  // The last type pushed is looked at first. For `Result<Vec<impl Fn()>, E>` the path pushes
  // `Vec<..>` and `E`; `E` adds nothing, then `Vec<..>` pushes the `impl Fn()` that ends the
  // search with true.
  pending.push_back(type);
  while (!pending.empty()) {
    // `t` refers into `ast`, not into `pending`, so it stays valid through the pop and the pushes
    // below.
    const syntax::TypeNode& t = ast.types[pending.back()];
    pending.pop_back();
    switch (t.kind) {
      case syntax::TypeKind::ImplTrait:
        return true;
      case syntax::TypeKind::Array:
      case syntax::TypeKind::Slice:
      case syntax::TypeKind::Paren:
      case syntax::TypeKind::Group:
      case syntax::TypeKind::Ptr:
      case syntax::TypeKind::Reference:
        pending.push_back(t.elem);
        break;
      case syntax::TypeKind::Tuple:
        pending.append(t.elems);
        break;
      case syntax::TypeKind::Path: {
        const syntax::PathNode& path = ast.paths[t.path];
        if (path.segments.empty() || path.segments.back().args == syntax::kNoNode) break;
        const syntax::GenericArgsNode& args = ast.generic_args[path.segments.back().args];
        // Arguments written like `Fn(A) -> B` keep their types in `inputs` and `output`; the
        // output is `kNoNode` when no return type is written and must not be used as an index
        // then.
        if (args.parenthesized) {
          pending.append(args.inputs);
          if (args.output != syntax::kNoNode) pending.push_back(args.output);
        } else {
          // Type arguments and bindings such as `Item = T` are followed; other kinds of argument
          // are skipped.
          for (const syntax::GenericArg& arg : args.args) {
            if (arg.kind == syntax::GenericArgKind::Type ||
                arg.kind == syntax::GenericArgKind::AssocType) {
              pending.push_back(arg.type);
            }
          }
        }
        break;
      }
      default:
        break;
    }
  }
  return false;
}

TokenStream unhandled_panic_tokens(UnhandledPanic value, const TokenStream& crate_path) {
  TokenStream out;
  TokenBuilder(out)
      .stream(crate_path)
      .q(value == UnhandledPanic::Ignore ? "::runtime::UnhandledPanic::Ignore"
                                         : "::runtime::UnhandledPanic::ShutdownRuntime");
  return out;
}

namespace {

// The spans that tell the compiler where to report trouble with the generated code: the first
// and last tree of the body's last statement, or the call site for an empty body.
struct Anchors {
  Span start;
  Span end;
};

Anchors anchors_of(const ItemFn& item) {
  if (item.stmts().empty()) return {Span::call_site(), Span::call_site()};
  const TokenStream& ts = item.source();
  const syntax::TokenRange last = item.stmts().back();
  syntax::TokenIndex last_tree = last.begin;
  // `next_tree` steps over a whole group, so a token inside one is never picked. For
  // `foo(a).await` the anchors are `foo` and `await`; with a closing `;`, the end anchor is the
  // `;`.
  for (syntax::TokenIndex i = ts.next_tree(last.begin); i < last.end; i = ts.next_tree(i)) {
    last_tree = i;
  }
  return {ts.span(last.begin), ts.span(last_tree)};
}

// Whether the type check `let _: &dyn Future<Output = T> = &body;` can be written: not for a
// never type, and not where an `impl Trait` would appear in a `dyn` type.
bool wants_type_check(const ItemFn& item) {
  const syntax::TypeId output = item.sig().output;
  // Without a written return type the output is `()`, which can always be named in the check.
  if (output == syntax::kNoNode) return true;
  return item.ast().types[output].kind != syntax::TypeKind::Never &&
         !contains_impl_trait(item.ast(), output);
}

TokenStream output_type(const ItemFn& item) {
  TokenStream out;
  const syntax::TypeId output = item.sig().output;
  if (output == syntax::kNoNode) {
    TokenBuilder(out).q("()");
  } else {
    syntax::print_range(out, item.source(), item.ast().types[output].range);
  }
  return out;
}

// `Builder::new_...()` and one call per present setting, then `.enable_all().build...()`.
void runtime_expression(TokenBuilder& b, const FinalConfig& config, const TokenStream& crate_path,
                        Anchors at) {
  const Span call_site = Span::call_site();
  // `Local` starts from the current-thread builder as well and differs only in the final build
  // call.
  b.at(at.start).q(config.flavor == RuntimeFlavor::MultiThread ? "Builder::new_multi_thread()"
                                                               : "Builder::new_current_thread()");
  // An absent setting emits no call, which leaves the builder's own default in force. Literal
  // values carry the call-site span, not the anchors.
  if (config.worker_threads) {
    b.q(".worker_threads(").usize_literal(*config.worker_threads, call_site).q(")");
  }
  if (config.start_paused) b.q(".start_paused(").boolean(*config.start_paused, call_site).q(")");
  if (config.unhandled_panic) {
    b.q(".unhandled_panic(").stream(unhandled_panic_tokens(*config.unhandled_panic, crate_path));
    b.q(")");
  }
  if (config.name) b.q(".name(").string(*config.name, call_site).q(")");
  b.at(at.end).q(".enable_all().");
  b.at(at.start).q(config.flavor == RuntimeFlavor::Local ? "build_local(Default::default())"
                                                         : "build()");
}

TokenStream runtime_block(const FinalConfig& config, const TokenStream& crate_path, Anchors at) {
  TokenStream out;
  TokenBuilder b(out, at.end);
  b.q("#[allow(clippy::expect_used, clippy::diverging_sub_expression, clippy::needless_return, "
      "clippy::unwrap_in_result)]");
  b.q("{");
  // This span resolves names as at the call site but reports errors at the last statement. The
  // import sits inside the braces, so the user's body, which is emitted before them, does not see
  // `Builder`.
  b.at(Span::call_site().located_at(at.start)).q("use ").stream(crate_path);
  b.q("::runtime::Builder;");
  b.at(at.end).q("return");
  runtime_expression(b, config, crate_path, at);
  b.at(at.end).q(".expect(\"Failed building the Runtime\").block_on(");
  // Local variables are looked up with the hygiene of their span, so `body` takes the call site
  // instead of `at.end`, whose token may come from another macro's expansion.
  b.ident("body", Span::call_site()).q(");");
  b.q("}");
  return out;
}

// Binds the old body, as an async block, to `body`, and checks or pins its type.
TokenStream setup(const ItemFn& item, bool is_test, const TokenStream& crate_path) {
  TokenStream out;
  TokenBuilder b(out);
  b.q("let body = async");
  item.body().print(out);
  b.q(";");
  if (is_test) {
    // The pinning must come first, because the next `let` takes `body` as a pinned reference. It
    // also erases the concrete future type, so `block_on` receives a trait object.
    b.stream(crate_path).q("::pin!(body);");
    b.q("let body: ::core::pin::Pin<&mut dyn ::core::future::Future<Output =");
    b.stream(output_type(item)).q(">> = body;");
  } else {
    b.q("let body = {");
    if (wants_type_check(item)) {
      // The branch never runs but is still type-checked, so a body whose value differs from the
      // declared type is reported here. It only borrows `body`, which the block then yields by
      // value.
      b.q("if false { let _: &dyn ::core::future::Future<Output =");
      b.stream(output_type(item)).q("> = &body; }");
    }
    b.q("body };");
  }
  return out;
}

}  // namespace

TokenStream parse_knobs(ItemFn item, bool is_test, FinalConfig config) {
  // Has to be set before `into_tokens` prints the signature, since the wrapper is no longer
  // `async`.
  item.sig().async_cleared = true;
  const Anchors at = anchors_of(item);
  TokenStream crate_path;
  if (config.crate_name) {
    // The path is moved out of `config`, so later steps must use `crate_path` and not read
    // `config.crate_name` again.
    crate_path = std::move(*config.crate_name);
  } else {
    crate_path.push_ident("vornix", Span::call_site().located_at(at.start));
  }
  TokenStream header;
  if (is_test) TokenBuilder(header).q("#[::core::prelude::v1::test]");
  TokenStream body_setup = setup(item, is_test, crate_path);
  TokenStream block = runtime_block(config, crate_path, at);
  // `item` is consumed here, so everything that reads its statements or signature has to run
  // above.
  return std::move(item).into_tokens(std::move(header), std::move(body_setup), std::move(block));
}

}  // namespace vornix::entry
