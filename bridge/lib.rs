// The macros are written in C++ and compiled into this crate; this crate only moves token
// streams between the compiler and that core (`wire`, over the C entry points in `abi`). Each
// stream is flattened into the byte format described in `src/wire.h`, with the compiler's trees,
// spans and streams kept in tables here and named by handle on the other side, so no token or
// span changes on the way through.

// The users' README is the crate's documentation, so the two cannot drift apart; its examples
// run as doc-tests.
#![doc = include_str!("../README.crate.md")]
#![warn(missing_docs)]
// The examples stand for users' code: what the macros write must not draw a warning there.
#![doc(test(attr(deny(warnings))))]

extern crate proc_macro;

use proc_macro as pm;
use proc_macro::TokenStream;

mod abi;
mod macro_table;
mod wire;

use macro_table::MacroIndex;

/// Marks an `async` function to be executed by the selected runtime. This lets you write
/// `async fn main` without building a runtime yourself.
///
/// The function becomes a synchronous function that starts a new runtime each time it is
/// called and blocks on the original body until it completes.
///
/// ```
/// #[vornix::main]
/// async fn main() {
///     println!("Hello world");
/// }
/// ```
///
/// The attribute takes the comma-separated arguments of the [table in the crate's
/// documentation](crate#attribute-arguments); its default flavor is `multi_thread`.
///
/// ```
/// #[vornix::main(flavor = "multi_thread", worker_threads = 2, name = "server")]
/// async fn main() {
///     println!("Hello world");
/// }
/// ```
///
/// When the runtime crate is known under another name, `crate` says which:
///
/// ```
/// use vornix as rt;
///
/// #[rt::main(crate = "rt", flavor = "current_thread")]
/// async fn main() {
///     println!("Hello world");
/// }
/// ```
///
/// The function must be `async`; the error points at the `fn` that lacks it:
///
/// ```compile_fail
/// #[vornix::main]
/// fn main() {
///     println!("Hello world");
/// }
/// ```
#[proc_macro_attribute]
pub fn main(args: TokenStream, item: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<2> = MacroIndex::named("main");
    expand(MACRO, [args, item])
}

// `main` for the runtime library built without its multi-thread runtime, which re-exports this
// as its `main`. The default flavor stays `multi_thread`, and is refused there with an error
// that says so.
#[doc(hidden)]
#[proc_macro_attribute]
pub fn main_rt(args: TokenStream, item: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<2> = MacroIndex::named("main_rt");
    expand(MACRO, [args, item])
}

/// Marks an `async` function to be executed by a runtime, suitable to the test environment.
/// Each test gets a runtime of its own, a `current_thread` one unless the arguments say
/// otherwise.
///
/// ```
/// #[vornix::test]
/// async fn my_test() {
///     assert!(true);
/// }
/// ```
///
/// It takes the same [arguments](crate#attribute-arguments) as `#[vornix::main]`, with
/// `current_thread` as its default flavor; a setting that the flavor cannot use is an error:
///
/// ```compile_fail
/// #[vornix::test(flavor = "current_thread", worker_threads = 2)]
/// async fn my_test() {
///     assert!(true);
/// }
/// ```
#[proc_macro_attribute]
pub fn test(args: TokenStream, item: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<2> = MacroIndex::named("test");
    expand(MACRO, [args, item])
}

// `test` for the runtime library built without its multi-thread runtime, which re-exports this
// as its `test`.
#[doc(hidden)]
#[proc_macro_attribute]
pub fn test_rt(args: TokenStream, item: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<2> = MacroIndex::named("test_rt");
    expand(MACRO, [args, item])
}

// What the runtime library built without any runtime re-exports as its `main`: it always fails,
// with an error that names the features to turn on.
#[doc(hidden)]
#[proc_macro_attribute]
pub fn main_fail(args: TokenStream, item: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<2> = MacroIndex::named("main_fail");
    expand(MACRO, [args, item])
}

// What the runtime library built without any runtime re-exports as its `test`: it always fails,
// with an error that names the features to turn on.
#[doc(hidden)]
#[proc_macro_attribute]
pub fn test_fail(args: TokenStream, item: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<2> = MacroIndex::named("test_fail");
    expand(MACRO, [args, item])
}

/// Implementation detail of the `select!` macro. This macro is **not** part of the public
/// API and may change at any time.
#[proc_macro]
#[doc(hidden)]
pub fn select_priv_declare_output_enum(input: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<1> = MacroIndex::named("select_priv_declare_output_enum");
    expand(MACRO, [input])
}

/// Implementation detail of the `select!` macro. This macro is **not** part of the public
/// API and may change at any time.
#[proc_macro]
#[doc(hidden)]
pub fn select_priv_clean_pattern(input: TokenStream) -> TokenStream {
    const MACRO: MacroIndex<1> = MacroIndex::named("select_priv_clean_pattern");
    expand(MACRO, [input])
}

/// The one road of every macro: streams to bytes, the core, bytes back to a stream.
fn expand<const N: usize>(index: MacroIndex<N>, streams: [TokenStream; N]) -> TokenStream {
    let mut input = wire::Input::default();
    for stream in streams {
        input.encode(stream);
    }
    let mut buffer = abi::CoreBuffer::new();
    // SAFETY: the input slice outlives the call; the core fills `buffer`, which then owns the
    // allocation.
    let status = unsafe {
        abi::vornix_macros_expand(
            index.position(),
            input.bytes.as_ptr(),
            input.bytes.len(),
            &mut buffer.0,
        )
    };
    match status {
        abi::STATUS_OUTPUT => match input.decode(buffer.bytes()) {
            Ok(stream) => stream,
            Err(problem) => internal_failure(&format!("unreadable output: {problem}")),
        },
        abi::STATUS_STOP => panic!("{}", String::from_utf8_lossy(buffer.bytes())),
        abi::STATUS_INTERNAL => internal_failure(&String::from_utf8_lossy(buffer.bytes())),
        other => internal_failure(&format!("unknown status {other}")),
    }
}

fn internal_failure(message: &str) -> ! {
    panic!("internal error in vornix-macros (please report it): {message}")
}
