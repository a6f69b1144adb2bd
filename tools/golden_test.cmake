# Runs vornix-expand on one golden case and compares its exit status, standard output and
# standard error with the kept file, or rewrites that file when VORNIX_BLESS is set.
#
# Case NAME: input tests/golden/NAME.rs; optional NAME.args, one argument per line, where "@"
# stands for the input's file name and a last line "<@" feeds the input on standard input (the
# default is the single argument "@"); expected result NAME.expected. The tool runs in the golden
# directory so that file names in its reports are short and stable.
cmake_minimum_required(VERSION 3.20)

set(input ${CASE}.rs)
set(args "@")
set(stdin_file "")
if(EXISTS ${DIR}/${CASE}.args)
  file(STRINGS ${DIR}/${CASE}.args args)
endif()
set(command ${TOOL})
foreach(arg IN LISTS args)
  if(arg STREQUAL "<@")
    set(stdin_file ${DIR}/${input})
  elseif(arg STREQUAL "@")
    list(APPEND command ${input})
  else()
    list(APPEND command ${arg})
  endif()
endforeach()

if(stdin_file)
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${DIR} INPUT_FILE ${stdin_file}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()

set(actual "status: ${status}\n--- stdout\n${out}--- stderr\n${err}")
set(expected_file ${DIR}/${CASE}.expected)

if(DEFINED ENV{VORNIX_BLESS} AND NOT "$ENV{VORNIX_BLESS}" STREQUAL "" AND
   NOT "$ENV{VORNIX_BLESS}" STREQUAL "0")
  file(WRITE ${expected_file} "${actual}")
  message(STATUS "blessed ${expected_file}")
  return()
endif()

if(NOT EXISTS ${expected_file})
  message(FATAL_ERROR "${expected_file} is missing; run with VORNIX_BLESS=1 to create it.\n"
                      "Actual result:\n${actual}")
endif()
file(READ ${expected_file} expected)
if(NOT actual STREQUAL expected)
  file(MAKE_DIRECTORY ${OUT_DIR})
  set(actual_file ${OUT_DIR}/${CASE}.actual)
  file(WRITE ${actual_file} "${actual}")
  execute_process(COMMAND diff -u ${expected_file} ${actual_file} OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "golden case ${CASE} differs (actual result in ${actual_file}):\n"
                      "${difference}")
endif()
