# SPDX-License-Identifier: MIT
# Runs a program and fails unless it exits with the expected code:
#   cmake -DEXPECT=<code> [-DMATCHES=<regex>] [-DLACKS=<regex>] [-DFRESH=<dir>] -P ExpectExit.cmake -- <program> <args...>
# MATCHES must match and LACKS must not match what it printed (both streams).
# FRESH is a folder emptied before the run (a save folder that must start new).
set(args "")
set(collect OFF)
foreach(i RANGE ${CMAKE_ARGC})
  if(collect)
    list(APPEND args "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(collect ON)
  endif()
endforeach()
if(DEFINED FRESH)
  file(REMOVE_RECURSE "${FRESH}")
  file(MAKE_DIRECTORY "${FRESH}")
endif()
execute_process(COMMAND ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${rc}" STREQUAL "${EXPECT}")
  message(FATAL_ERROR "${args} exited with ${rc}, expected ${EXPECT}\n${out}\n${err}")
endif()
set(printed "${out}${err}")
if(DEFINED MATCHES AND NOT printed MATCHES "${MATCHES}")
  message(FATAL_ERROR "${args} printed no match for \"${MATCHES}\":\n${printed}")
endif()
if(DEFINED LACKS AND printed MATCHES "${LACKS}")
  message(FATAL_ERROR "${args} printed a match for \"${LACKS}\":\n${printed}")
endif()
