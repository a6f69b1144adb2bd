// Tokens right, text easy to misread: bounds, or-patterns, short blocks.
#[vornix::test]
async fn layout<T: ?Sized, U: Send + ?Sized>(t: &T) where T: ?Sized {
    if let Some(| a | b) = x {}
    for (a | b) in v {}
    match x {
        | A | B => {}
        Some(| c | d) if e | f => 1,
        _ => |x| x | y,
    }
    let c = const { 1 };
    let d = unsafe { g() };
    let e = async move { h().await };
}
