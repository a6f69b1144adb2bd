// A `<` after a path or a capitalised name that compares, shifts or points left.
#[vornix::test]
async fn compares() {
    A::B < -1;
    let b = A::B < c; let r = a >= b;
    X << 2; Y <= 3; Z < w && v > u; a <- b; x >>= 1; y <<= 2;
    let v: Vec<Vec<u8>> = Vec::<Vec<u8>>::new();
    let f: Box<dyn Fn(u8) -> u8> = g::<A<B>>(|x| x);
    match v { _ if X < 1 => (), _ => () }
}
