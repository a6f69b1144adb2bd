// What a `macro_rules!` macro receives depends on the spacing of its punctuation.
#[vornix::test]
async fn spacing() {
    m!(: : :: . .. ... .. . . .. <>> <> > < = <= - > -> = > => ! = != # ! #!);
    m!(& & && | | || + = += $ $$ ? ?? / / /= / * ;;);
}
