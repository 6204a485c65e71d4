# Fails when groff has anything to say about the manual page.
#   cmake -DPAGE=... -P check_man_page.cmake
foreach(device utf8 ascii)
  execute_process(COMMAND groff -man -ww -z -T${device} "${PAGE}"
    RESULT_VARIABLE status ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -T${device} on ${PAGE}:\n${warnings}")
  endif()
endforeach()
