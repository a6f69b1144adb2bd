// Numbers next to `.`: tuple indices, ranges, methods and floats.
#[vornix::test]
async fn dots() {
    x.0 .1; t.0.0; 1 .0; 1. ..2.; 1 ..2; 1..=2;
    1.max(2); 1.0.max(x); 1e5; 0x1f.a; 1u8 .0; 1. .x;
}
