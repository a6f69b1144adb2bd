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
        match ROWS.find(name.as_bytes()) {
            Some(row) if row.streams == N => MacroIndex(row.index),
            Some(_) => panic!("the macro of src/macros.def takes another number of input streams"),
            None => panic!("src/macros.def has no macro of this name"),
        }
    }

    pub fn position(self) -> u32 {
        self.0
    }
}

/// The table read once for every lookup: the compiler evaluates a constant a single time,
/// while reading the text again for each macro cost the crate's build far more (measured, see
/// bench/README.md).
const ROWS: Rows = Rows::read(TABLE.as_bytes());

/// The most rows a table may have.
const MAX_ROWS: usize = 64;

struct Row {
    index: u32,
    streams: usize,
}

/// The table's text, with each row's name as where it lies there and its number of input
/// streams.
struct Rows {
    table: &'static [u8],
    names: [(usize, usize); MAX_ROWS],
    streams: [usize; MAX_ROWS],
    count: usize,
}

impl Rows {
    const fn read(table: &'static [u8]) -> Rows {
        // Read once: evaluated at compile time, every call is a step of its own, and the loops
        // below run once for each byte of the text.
        let len = table.len();
        let mut rows = Rows {
            table,
            names: [(0, 0); MAX_ROWS],
            streams: [0; MAX_ROWS],
            count: 0,
        };
        let mut line = 0;
        while line < len {
            let mut kind = 0;
            while kind < ROW_MACROS.len() {
                let (opening, streams) = ROW_MACROS[kind];
                if has_at(table, line, opening.as_bytes()) {
                    let mut at = line + opening.len();
                    while at < len && table[at] == b' ' {
                        at += 1;
                    }
                    let mut end = at;
                    while end < len && !ends_name(table[end]) {
                        end += 1;
                    }
                    // A row cut short names nothing.
                    if end < len {
                        assert!(rows.count < MAX_ROWS, "src/macros.def has too many rows");
                        rows.names[rows.count] = (at, end - at);
                        rows.streams[rows.count] = streams;
                        rows.count += 1;
                    }
                }
                kind += 1;
            }
            while line < len && table[line] != b'\n' {
                line += 1;
            }
            line += 1;
        }
        rows
    }

    const fn find(&self, name: &[u8]) -> Option<Row> {
        let mut i = 0;
        while i < self.count {
            let (at, len) = self.names[i];
            if len == name.len() && has_at(self.table, at, name) {
                return Some(Row {
                    index: i as u32,
                    streams: self.streams[i],
                });
            }
            i += 1;
        }
        None
    }
}

const fn ends_name(byte: u8) -> bool {
    matches!(byte, b',' | b')' | b' ' | b'\t' | b'\r' | b'\n')
}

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

#[cfg(test)]
mod tests {
    use super::*;

    fn find_row(table: &'static str, name: &str) -> Option<Row> {
        Rows::read(table.as_bytes()).find(name.as_bytes())
    }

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
