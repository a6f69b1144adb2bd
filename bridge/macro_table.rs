//! The core's macro table as the bridge calls it: each macro by its position in
//! `src/macros.def`, the list that the core's table is built from. The position is looked up
//! by name while the crate compiles, so the two sides cannot drift apart.

/// The table's rows, read as text: each starts a line with one of `ROW_MACROS`.
const TABLE: &str = include_str!("../src/macros.def");

/// The macros that open a row, with the number of input streams that each kind of macro takes.
const ROW_MACROS: [(&str, usize); 2] = [("VORNIX_ATTRIBUTE(", 2), ("VORNIX_FUNCTION_LIKE(", 1)];

/// A position in the core's macro table, of a macro that takes `N` input streams.
#[derive(Clone, Copy)]
pub struct MacroIndex<const N: usize>(u32);

impl<const N: usize> MacroIndex<N> {
    /// The position of macro `name`. Meant for a constant, where a name missing from the table,
    /// or a macro that takes another number of streams, fails the crate's build.
    pub const fn named(name: &str) -> Self {
        match find_row(TABLE, name) {
            Some(row) if row.streams == N => MacroIndex(row.index),
            Some(_) => panic!("the macro of src/macros.def takes another number of input streams"),
            None => panic!("src/macros.def has no macro of this name"),
        }
    }

    pub fn position(self) -> u32 {
        self.0
    }
}

struct Row {
    index: u32,
    streams: usize,
}

/// The row of `name` in `table`. Written for constant evaluation, hence the loops over bytes.
const fn find_row(table: &str, name: &str) -> Option<Row> {
    let table = table.as_bytes();
    let mut index = 0;
    let mut line = 0;
    while line < table.len() {
        let mut kind = 0;
        while kind < ROW_MACROS.len() {
            let (opening, streams) = ROW_MACROS[kind];
            if has_at(table, line, opening.as_bytes()) {
                if names_at(table, line + opening.len(), name.as_bytes()) {
                    return Some(Row { index, streams });
                }
                index += 1;
            }
            kind += 1;
        }
        while line < table.len() && table[line] != b'\n' {
            line += 1;
        }
        line += 1;
    }
    None
}

/// Whether `text` holds `part` at `at`.
const fn has_at(text: &[u8], at: usize, part: &[u8]) -> bool {
    if at + part.len() > text.len() {
        return false;
    }
    let mut i = 0;
    while i < part.len() {
        if text[at + i] != part[i] {
            return false;
        }
        i += 1;
    }
    true
}

/// Whether the row's first argument, which starts at `at` after any spaces, is `name`.
const fn names_at(row: &[u8], mut at: usize, name: &[u8]) -> bool {
    while at < row.len() && row[at] == b' ' {
        at += 1;
    }
    if !has_at(row, at, name) {
        return false;
    }
    let end = at + name.len();
    end < row.len() && matches!(row[end], b',' | b')' | b' ' | b'\t' | b'\r' | b'\n')
}

#[cfg(test)]
mod tests {
    use super::*;

    const FIXTURE: &str = "\
// VORNIX_ATTRIBUTE(commented, a, b, Multi) is no row: it does not start its line.
VORNIX_ATTRIBUTE(main_rt, main_rt, main, Rt)
VORNIX_ATTRIBUTE(main, main_multi, main, Multi)\r
 VORNIX_ATTRIBUTE(indented, a, b, Multi)
VORNIX_FUNCTION_LIKE( spaced, spaced)
VORNIX_FUNCTION_LIKE(last, last)";

    #[test]
    fn rows_are_found_by_whole_name_in_their_order() {
        // (name, its position and number of input streams)
        let cases: [(&str, Option<(u32, usize)>); 9] = [
            // A name that starts another name is not that name, either way round.
            ("main_rt", Some((0, 2))),
            ("main", Some((1, 2))),
            ("spaced", Some((2, 1))),
            ("last", Some((3, 1))),
            ("mai", None),
            ("commented", None),
            ("indented", None),
            // An entry function's name is not a macro's.
            ("main_multi", None),
            ("", None),
        ];
        for (name, row) in cases {
            let found = find_row(FIXTURE, name).map(|row| (row.index, row.streams));
            assert_eq!(found, row, "{name:?}");
        }
    }

    #[test]
    fn a_table_that_ends_inside_a_row_names_nothing() {
        for table in [
            "VORNIX_ATTRIBUTE(main",
            "VORNIX_ATTRIBUTE(",
            "VORNIX_ATTRI",
            "",
        ] {
            assert!(find_row(table, "main").is_none(), "{table:?}");
        }
    }
}
