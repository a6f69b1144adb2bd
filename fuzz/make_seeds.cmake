# Writes the text seeds of the fuzz targets into TEXT_OUT: every golden input whole and from each
# of its attributes on (the targets take a file's first attribute as the invoking one), the
# golden argument lists put back into an attribute, a few deep and odd inputs made here, each of
# these with a line break more, and the regression inputs of regressions/text. Empties WIRE_OUT and puts the raw-bytes regressions of
# regressions/wire there; fuzz_wire_seeds adds the rest.
#
#   cmake -DGOLDEN=DIR -DREGRESSIONS=DIR -DTEXT_OUT=DIR -DWIRE_OUT=DIR -P make_seeds.cmake

cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${TEXT_OUT}" "${WIRE_OUT}")
file(MAKE_DIRECTORY "${TEXT_OUT}" "${WIRE_OUT}")

file(GLOB cases "${GOLDEN}/*.rs")
foreach(case_file IN LISTS cases)
  get_filename_component(case "${case_file}" NAME_WE)
  file(READ "${case_file}" text)
  file(WRITE "${TEXT_OUT}/golden-${case}" "${text}")
  set(rest "${text}")
  set(k 0)
  while(TRUE)
    string(FIND "${rest}" "#[" at)
    if(at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${rest}" ${at} -1 rest)
    if(k GREATER 0 OR at GREATER 0)
      file(WRITE "${TEXT_OUT}/golden-${case}-from-${k}" "${rest}")
    endif()
    string(SUBSTRING "${rest}" 2 -1 rest)
    math(EXPR k "${k} + 1")
  endwhile()
  if(EXISTS "${GOLDEN}/${case}.args")
    file(STRINGS "${GOLDEN}/${case}.args" args)
    list(FIND args "--args" at)
    if(NOT at EQUAL -1)
      math(EXPR at "${at} + 1")
      list(GET args ${at} macro_args)
      file(WRITE "${TEXT_OUT}/golden-${case}-args" "#[vornix::main(${macro_args})]\n${text}")
    endif()
  endif()
endforeach()

# Deep inputs take the private stack; each is nested where a different parser recurses.
function(deep name depth before open inner close after)
  string(REPEAT "${open}" ${depth} opens)
  string(REPEAT "${close}" ${depth} closes)
  file(WRITE "${TEXT_OUT}/deep-${name}" "${before}${opens}${inner}${closes}${after}")
endfunction()
deep(return-type 600 "#[vornix::main]\nasync fn main() -> " "Option<" "u8" ">" " {}\n")
deep(argument-type 600 "#[vornix::test]\nasync fn t(x: " "&" "u8" "" ") {}\n")
deep(tuple-type 600 "#[vornix::main]\nasync fn main() -> " "(" "()" ",)" " {}\n")
deep(pattern 600 "#[vornix::test]\nasync fn t(" "(" "x" ")" ": u8) {}\n")
deep(body-expr 600 "#[vornix::main]\nasync fn main() { let x = " "(" "1" ")" "; }\n")
deep(body-blocks 600 "#[vornix::main]\nasync fn main() " "{" "" "}" "\n")
deep(unary 600 "#[vornix::main]\nasync fn main() { let x = " "!-" "y" "" "; }\n")
deep(args 600 "#[vornix::main(flavor = " "(" "\"local\"" ")" ")]\nasync fn main() {}\n")
deep(where-bound 300 "#[vornix::main]\nasync fn main() where T: " "Fn(" "u8" ")" " {}\n")
deep(clean-pattern 600 "" "Some(" "ref mut x" ")" "\n")
deep(output-enum 600 "" "(" "_" ")" "\n")

# Odd but lexable inputs: each reaches a corner of the readers.
function(corner name text)
  file(WRITE "${TEXT_OUT}/corner-${name}" "${text}")
endfunction()
corner(wide-integer
    "#[vornix::main(worker_threads = 0xFFFF_FFFF_FFFF_FFFF_FFFFu128)]\nasync fn main() {}\n")
corner(odd-literals
    "#[vornix::main(worker_threads = 1e9, start_paused = r#true, name = r\"x\\\")]\nasync fn main() {}\n")
corner(crate-path
    "#[vornix::test(crate = \"::r#mod::inner\", flavor = \"Multi_Thread\")]\nasync fn t() {}\n")
corner(signature
    "/// Doc\n#[vornix::main]\n#[inline(always)]\npub(crate) async unsafe extern \"C\" fn main<'a, T: 'a + ?Sized, const N: usize>(self: &'a mut Self, ..) -> ! where T: Copy { loop {} }\n")
corner(return-closure
    "#[vornix::test]\nasync fn r#try() -> impl Fn(u8) -> Box<dyn for<'b> Fn(&'b ()) + Send + 'static> { |x| async move { x? }.await }\n")
corner(patterns
    "#[vornix::main]\nasync fn ünïcödé(x @ 1..=2 | x @ ..5: u8, [a, .., b]: [u8; 3], S { f: _, .. }: S) {}\n")
corner(literal-forms
    "#[vornix::main]\nasync fn main() { let _ = b\"\\x00\"; let _ = c\"c\"; let _ = '\\u{10FFFF}'; let _ = br##\"a\"##; }\n")
corner(duplicates
    "#[vornix::main(flavor = \"current_thread\", flavor = \"multi_thread\", worker_threads = 2, start_paused = false, unhandled_panic = \"ignore\")]\nfn main() {}\n")
corner(inner-attribute
    "#![allow(x)]\n#[vornix::main()]\nconst fn main() {}\n")
corner(qualified-path
    "#[vornix::main]\nasync fn main() -> Result<(), <T as Iterator>::Item> { return; }\n")
corner(enum-64
    "(_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _)\n")
corner(enum-65
    "(_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _)\n")
corner(clean-pattern-forms
    "Foo::Bar { ref a, b: (ref mut c, _), .. } | box d | &&[e, f @ ..] | -1..=2\n")

# The source-text targets send parenthesised groups without delimiters for inputs of odd length:
# every seed so far once more with a line break added, to be sent both ways from the start.
file(GLOB seeds "${TEXT_OUT}/*")
foreach(seed IN LISTS seeds)
  file(READ "${seed}" text)
  file(WRITE "${seed}-plus-newline" "${text}\n")
endforeach()

file(GLOB regressions "${REGRESSIONS}/text/*")
if(regressions)
  file(COPY ${regressions} DESTINATION "${TEXT_OUT}")
endif()
file(GLOB regressions "${REGRESSIONS}/wire/*")
if(regressions)
  file(COPY ${regressions} DESTINATION "${WIRE_OUT}")
endif()
