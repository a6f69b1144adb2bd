# Runs vornix-expand on one golden case and compares its exit status, standard output and
# standard error with the kept file, or rewrites that file when VORNIX_BLESS is set.
#
# Case NAME: input tests/golden/NAME.rs; optional NAME.args, one argument per line, where "@"
# stands for the input's file name and a last line "<@" feeds the input on standard input (the
# default is the single argument "@"); expected result NAME.expected. The tool runs in the golden
# directory so that file names in its reports are short and stable; EMULATOR, when set, is the
# command that runs it (a cross build's). The comparison is of bytes: a line end written as CRLF
# differs.
cmake_minimum_required(VERSION 3.20)

set(input ${CASE}.rs)
set(args "@")
set(stdin_file "")
if(EXISTS ${DIR}/${CASE}.args)
  file(STRINGS ${DIR}/${CASE}.args args)
endif()
set(command ${EMULATOR} ${TOOL})
foreach(arg IN LISTS args)
  if(arg STREQUAL "<@")
    set(stdin_file ${DIR}/${input})
  elseif(arg STREQUAL "@")
    list(APPEND command ${input})
  else()
    list(APPEND command ${arg})
  endif()
endforeach()

# The result is put together and compared as files: execute_process and file(READ) both drop the
# CR of each CRLF from what they give as a string, and the comparison is of bytes.
set(result_dir "${OUT_DIR}/${CASE}")
file(MAKE_DIRECTORY "${result_dir}")
set(stdin_option "")
if(stdin_file)
  set(stdin_option INPUT_FILE "${stdin_file}")
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY "${DIR}" ${stdin_option}
                RESULT_VARIABLE status
                OUTPUT_FILE "${result_dir}/stdout" ERROR_FILE "${result_dir}/stderr")
file(WRITE "${result_dir}/status" "status: ${status}\n--- stdout\n")
file(WRITE "${result_dir}/separator" "--- stderr\n")
set(actual_file "${OUT_DIR}/${CASE}.actual")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${result_dir}/status" "${result_dir}/stdout"
                        "${result_dir}/separator" "${result_dir}/stderr"
                OUTPUT_FILE "${actual_file}" RESULT_VARIABLE cat_status)
if(NOT cat_status EQUAL 0)
  message(FATAL_ERROR "couldn't put the result of ${CASE} together in ${actual_file}")
endif()
set(expected_file "${DIR}/${CASE}.expected")

if(DEFINED ENV{VORNIX_BLESS} AND NOT "$ENV{VORNIX_BLESS}" STREQUAL "" AND
   NOT "$ENV{VORNIX_BLESS}" STREQUAL "0")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${actual_file}" "${expected_file}")
  message(STATUS "blessed ${expected_file}")
  return()
endif()

if(NOT EXISTS "${expected_file}")
  file(READ "${actual_file}" actual)
  message(FATAL_ERROR "${expected_file} is missing; run with VORNIX_BLESS=1 to create it.\n"
                      "Actual result:\n${actual}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected_file}" "${actual_file}"
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(differs)
  execute_process(COMMAND diff -u "${expected_file}" "${actual_file}" OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "golden case ${CASE} differs (actual result in ${actual_file}):\n"
                      "${difference}")
endif()
