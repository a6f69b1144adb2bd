// Neither the missing `async` nor the bad argument is reported: the name check comes first.
#[vornix::main(flavor)]
fn main(_argc: i32) {}
