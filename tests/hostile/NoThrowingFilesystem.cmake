# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Fails when a std::filesystem call that throws is written outside the tests:
# each call of a throwing function must pass an error_code declared in the
# same file as its last argument, and no range-for may walk a directory
# iterator (its increment throws).
#   cmake -DROOT=<source dir> -P NoThrowingFilesystem.cmake
set(calls absolute canonical copy copy_file create_directories create_directory create_symlink
  current_path equivalent exists file_size hard_link_count is_block_file is_character_file is_directory
  is_empty is_fifo is_other is_regular_file is_socket is_symlink last_write_time permissions read_symlink
  relative proximate remove remove_all rename resize_file space status symlink_status temp_directory_path
  weakly_canonical directory_iterator recursive_directory_iterator)
list(JOIN calls "|" names)
set(found "")
file(GLOB_RECURSE sources ${ROOT}/engine/*.cpp ${ROOT}/engine/*.h ${ROOT}/game/*.cpp ${ROOT}/game/*.h
  ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
foreach(source ${sources})
  file(READ ${source} text)
  if(NOT text MATCHES "(std::filesystem|fs)::(${names}) *\\(")
    continue()
  endif()
  # The error_code names this file declares.
  string(REGEX MATCHALL "std::error_code +[A-Za-z_][A-Za-z_0-9]*" declared "${text}")
  set(codes "")
  foreach(d ${declared})
    string(REGEX REPLACE "std::error_code +" "" d "${d}")
    list(APPEND codes ${d})
  endforeach()
  file(STRINGS ${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^ *//")
      continue()
    endif()
    if(line MATCHES "for *\\(.*: *(std::filesystem|fs)::(recursive_)?directory_iterator")
      list(APPEND found "${source}:${number}: a range-for over a directory iterator throws")
      continue()
    endif()
    string(REGEX MATCHALL "(std::filesystem|fs)::(${names}) *\\([^;{]*" uses "${line}")
    foreach(use IN LISTS uses)
      # The argument list up to its closing parenthesis (calls nest two
      # levels deep at most inside it).
      string(REGEX MATCH "\\(([^()]|\\(([^()]|\\([^()]*\\))*\\))*\\)" args "${use}")
      if(args STREQUAL "")
        # A call continued on the next line: its last argument is checked there.
        continue()
      endif()
      if(args MATCHES "^\\( *\\)$" AND use MATCHES "directory_iterator")
        continue()  # the end iterator
      endif()
      string(REGEX MATCH "([A-Za-z_][A-Za-z_0-9]*) *\\)$" last "${args}")
      set(name "${CMAKE_MATCH_1}")
      if(name STREQUAL "" OR NOT name IN_LIST codes)
        list(APPEND found "${source}:${number}: ${use}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "std::filesystem calls that throw (pass a std::error_code):\n${report}")
endif()
