// The user's own `compile_error!` is part of the output, not an error of the expansion: rustc
// reports it only where it is itself expanded, and here it never is.
#[vornix::main]
async fn main() {
    let _tokens = quote::quote! { compile_error!("in a quote") };
    macro_rules! unused {
        () => {
            compile_error!("in an unused macro");
        };
    }
    #[cfg(any())]
    compile_error!("removed");
}
