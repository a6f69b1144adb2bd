// Nothing here is expanded by rustc, so the tool leaves it all as written.
fn tokens() {
    let _ = quote::quote! {
        #[vornix::main]
        async fn in_a_quote() {}
    };
    call!(#[vornix::test] async fn in_macro_input() {});
    macro_rules! define {
        () => {
            #[vornix::test]
            async fn in_a_macro_definition() {}
        };
    }
}

#[cfg(any())]
#[vornix::main]
async fn removed() {}

#[vornix::test]
#[cfg(false)]
async fn removed_too() {}

#[cfg(not(all()))]
mod removed_module {
    #[vornix::test]
    async fn inside() {}
}

fn statements() {
    #[vornix::test]
    let not_an_item = 1;
}

// Applied only when the build sets `test`, which the text does not say.
#[cfg_attr(test, vornix::test)]
async fn conditional() {}
