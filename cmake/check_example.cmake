# Runs the tool on one example and compares its standard output, byte for
# byte, and its exit status with the expected ones.
#   cmake -DTOOL=... -DINPUT=... -DEXPECTED=... -DSTATUS=N -DWORK=...
#         [-DOPTIONS=--explain[,--lossless]] -P check_example.cmake
# OPTIONS are separated by commas.
string(REPLACE "," ";" OPTIONS "${OPTIONS}")
get_filename_component(name "${EXPECTED}" NAME)
set(actual "${WORK}/${name}.actual")
execute_process(COMMAND "${TOOL}" ${OPTIONS} "${INPUT}"
  OUTPUT_FILE "${actual}"
  RESULT_VARIABLE status)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "${name}: exit status ${status}, expected ${STATUS}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${actual}" "${EXPECTED}"
  RESULT_VARIABLE different)
if(different)
  # The difference itself, where diff is at hand, so that a failing run
  # shows what changed without a second step.
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND "${DIFF}" -u "${EXPECTED}" "${actual}")
  endif()
  message(FATAL_ERROR "${name}: the report differs from ${EXPECTED}; "
    "the report is ${actual}")
endif()
