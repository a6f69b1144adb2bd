//! `select!`: waits on several futures at once and runs the handler of the first branch whose
//! future completes with an output that matches the branch's pattern.
//!
//! The macro is a tt-muncher. It reads one branch at a time and keeps three things for the
//! expansion: the branches read so far, each with the count of branches before it (one `_`
//! per branch, from which its bit in the mask is computed); the count of all branches, from
//! which `select_priv_declare_output_enum!` declares `Out` and `Mask`; and a list of the
//! identifiers `_0` to `_63`, one taken per branch, which names the branch's variant of `Out`
//! and the local that holds its pinned future.

/// Waits on every branch's future; the first to complete with an output that matches its
/// pattern wins, and its handler runs with the pattern's bindings:
///
/// ```ignore
/// vornix::select! {
///     Some(v) = first => v,
///     v = second => v + 1,
///     else => 0,
/// }
/// ```
///
/// A branch whose output does not match is disabled and the others are waited on. When every
/// branch is disabled the `else` expression is the result; without one, the macro panics. Up to
/// 64 branches.
#[macro_export]
macro_rules! select {
    // Every branch read: `(branches before it) variant pattern = future => handler;` each.
    (@emit
        [ $( ( $($before:tt)* ) $variant:ident $bind:pat = $fut:expr => $handler:expr ; )* ]
        ( $($count:tt)* )
        $else:expr
    ) => {{
        mod __select_util {
            $crate::select_priv_declare_output_enum!( ( $($count)* ) );
        }
        $( let mut $variant = ::core::pin::pin!($fut); )*
        // Bit `i` is set once branch `i` has completed: it is never polled again.
        let mut disabled: __select_util::Mask = 0;
        let output = ::std::future::poll_fn(|cx| {
            let mut any_pending = false;
            $(
                let bit: __select_util::Mask = 1 << $crate::select!(@count $($before)*);
                if disabled & bit == 0 {
                    match ::core::future::Future::poll($variant.as_mut(), cx) {
                        ::core::task::Poll::Ready(out) => {
                            disabled |= bit;
                            // Matched by reference, so the pattern's binding modes are dropped:
                            // the handler binds from the owned output below, as written.
                            #[allow(unreachable_patterns, unused_variables)]
                            match &out {
                                $crate::select_priv_clean_pattern!($bind) => {
                                    return ::core::task::Poll::Ready(
                                        __select_util::Out::$variant(out),
                                    );
                                }
                                _ => {}
                            }
                        }
                        ::core::task::Poll::Pending => any_pending = true,
                    }
                }
            )*
            if any_pending {
                ::core::task::Poll::Pending
            } else {
                ::core::task::Poll::Ready(__select_util::Out::Disabled)
            }
        });
        // Matched on the awaited value itself, a temporary, so that `ref mut` can borrow it.
        #[allow(unreachable_patterns)]
        match output.await {
            $( __select_util::Out::$variant($bind) => $handler, )*
            __select_util::Out::Disabled => $else,
            _ => ::core::unreachable!("a branch is returned only when its pattern matches"),
        }
    }};

    // The input is used up: without an `else`, running out of branches is a panic.
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ $($names:ident)* ]) => {
        $crate::select!(@emit [ $($branches)* ] ( $($count)* )
            ::core::panic!("select!: every branch is disabled and there is no `else` branch"))
    };
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ $($names:ident)* ]
        else => $else:expr $(,)?
    ) => {
        $crate::select!(@emit [ $($branches)* ] ( $($count)* ) $else)
    };
    // Out of names: one branch too many. The declaration says so.
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ ] $($rest:tt)+) => {
        $crate::select_priv_declare_output_enum!( ( $($count)* _ ) )
    };
    // One branch; a block handler may go without its comma.
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ $name:ident $($names:ident)* ]
        $bind:pat = $fut:expr => $handler:block , $($rest:tt)*
    ) => {
        $crate::select!(@munch
            [ $($branches)* ( $($count)* ) $name $bind = $fut => $handler ; ]
            ( $($count)* _ ) [ $($names)* ] $($rest)*)
    };
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ $name:ident $($names:ident)* ]
        $bind:pat = $fut:expr => $handler:block $($rest:tt)*
    ) => {
        $crate::select!(@munch
            [ $($branches)* ( $($count)* ) $name $bind = $fut => $handler ; ]
            ( $($count)* _ ) [ $($names)* ] $($rest)*)
    };
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ $name:ident $($names:ident)* ]
        $bind:pat = $fut:expr => $handler:expr , $($rest:tt)*
    ) => {
        $crate::select!(@munch
            [ $($branches)* ( $($count)* ) $name $bind = $fut => $handler ; ]
            ( $($count)* _ ) [ $($names)* ] $($rest)*)
    };
    (@munch [ $($branches:tt)* ] ( $($count:tt)* ) [ $name:ident $($names:ident)* ]
        $bind:pat = $fut:expr => $handler:expr
    ) => {
        $crate::select!(@munch
            [ $($branches)* ( $($count)* ) $name $bind = $fut => $handler ; ]
            ( $($count)* _ ) [ $($names)* ])
    };

    // The number of `_` tokens, as a constant expression.
    (@count $($count:tt)*) => { 0 $( + $crate::select!(@one $count) )* };
    (@one $count:tt) => { 1 };

    ($($input:tt)*) => {
        $crate::select!(@munch [ ] ( ) [
            _0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _10 _11 _12 _13 _14 _15
            _16 _17 _18 _19 _20 _21 _22 _23 _24 _25 _26 _27 _28 _29 _30 _31
            _32 _33 _34 _35 _36 _37 _38 _39 _40 _41 _42 _43 _44 _45 _46 _47
            _48 _49 _50 _51 _52 _53 _54 _55 _56 _57 _58 _59 _60 _61 _62 _63
        ] $($input)*)
    };
}
