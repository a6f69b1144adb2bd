// Items glued to the code around them get lines of their own; the text still lexes to the same
// tokens (at the seams the spacing is the file's own, which no macro sees).
trait T {#[vornix::test] async fn f();#[vornix::test]async fn g() {}}
fn h() {x;#[vornix::test]async fn m() {}y}
