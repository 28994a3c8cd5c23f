# Registers a test program's cases with CTest, several suites per process.
#
# Run by CTest (through the include file tests/CMakeLists.txt writes) whenever the program, this
# script or the include file is newer than the list this script wrote last. Starting a
# sanitized test program costs a third of a second to a second of CPU, which over thousands of
# cases was most of the suite's time, so whole suites share a process up to `chunk` cases; a
# suite longer than that is cut into parts so that it does not end the run alone on one core,
# and suites matching `alone` (whole-or-nothing sweeps that take seconds a case) run a case per
# process.
#
# Inputs: exe (the test program), executor (a list run before it: `cmake -E env ...`),
# workdir, out (the CTest file to write), chunk (cases per process), alone (a regex of suites),
# isolated (a regex of suites that run in a process of their own: those that change what the
# whole program shares, such as the running application's settings, and those the
# ThreadSanitizer run of test.sh selects by name).
#
# Tests are named PROGRAM/SUITE,SUITE,... or PROGRAM/SUITE:PART, PROGRAM without its "test_":
# two programs may hold suites of one name.

get_filename_component(program ${exe} NAME)
string(REGEX REPLACE "^test_" "" prefix "${program}")

# Writes the list whole or not at all, so a CTest run started meanwhile never reads half a list.
function(write_list content)
  file(WRITE ${out}.part "${content}")
  file(RENAME ${out}.part ${out})
endfunction()

# A program that cannot list its cases is one failing test, not an empty suite that passes;
# the list is not kept, so the next run tries again.
function(listing_failed why)
  file(REMOVE ${out})
  file(WRITE ${out}.failed
    "add_test([==[${prefix}/LIST_FAILED]==] [==[${CMAKE_COMMAND}]==] -E echo [==[${why}]==])\n"
    "set_tests_properties([==[${prefix}/LIST_FAILED]==] PROPERTIES FAIL_REGULAR_EXPRESSION .)\n")
endfunction()

file(REMOVE ${out}.failed)
execute_process(
  COMMAND ${executor} ${exe} --gtest_list_tests
  WORKING_DIRECTORY ${workdir}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed
  TIMEOUT 120)
if(NOT listed EQUAL 0)
  listing_failed("${program} --gtest_list_tests failed (${listed}): ${listing_errors}")
  return()
endif()

# The listing is "Suite." lines, each followed by "  Case" lines; parameterised ones carry a
# "  # GetParam() = ..." comment, which is not part of the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite_count 0)
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    math(EXPR suite_count "${suite_count} + 1")
    set(suite_${suite_count} "${suite}")
    set(cases_${suite_count} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND cases_${suite_count} "${suite}.${case}")
    endif()
  endif()
endforeach()
if(suite_count EQUAL 0)
  listing_failed("${program} listed no tests")
  return()
endif()

# Each word of the executor bracketed, so paths with spaces survive.
set(executor_args "")
foreach(word IN LISTS executor)
  string(APPEND executor_args " [==[${word}]==]")
endforeach()

# Cuts the program into processes: whole suites are gathered until a process holds `chunk`
# cases; a suite longer than that runs in even parts of its own (11 cases at 10 a part run as
# 6 + 5, not 10 + 1), and a suite matching `alone` runs a case per process.
set(script "")
set(group_names "")
set(group_filters "")
set(group_size 0)

# Writes the process gathered so far as one test, named PROGRAM/SUITE,SUITE,... (or
# PROGRAM/SUITE:PART for a part of a long suite). A filter that matches nothing runs nothing
# and passes: that is a stale list, a failure. A process whose every case skips itself is
# reported as skipped.
macro(flush_group)
  if(group_size GREATER 0)
    list(JOIN group_names "," joined_names)
    list(JOIN group_filters ":" joined_filter)
    if(group_size EQUAL 1)
      set(skipped "\\[  SKIPPED \\] 1 test,")
    else()
      set(skipped "\\[  SKIPPED \\] ${group_size} tests,")
    endif()
    set(name "${prefix}/${joined_names}")
    string(APPEND script
      "add_test([==[${name}]==]${executor_args} [==[${exe}]==] [==[--gtest_filter=${joined_filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==] "
      "FAIL_REGULAR_EXPRESSION [==[Running 0 tests]==] SKIP_REGULAR_EXPRESSION [==[${skipped}]==])\n")
  endif()
  set(group_names "")
  set(group_filters "")
  set(group_size 0)
endmacro()

foreach(number RANGE 1 ${suite_count})
  set(suite "${suite_${number}}")
  list(LENGTH cases_${number} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(count LESS_EQUAL chunk AND NOT suite MATCHES "${alone}")
    math(EXPR after "${group_size} + ${count}")
    if(after GREATER chunk OR suite MATCHES "${isolated}")
      flush_group()
    endif()
    list(APPEND group_names "${suite}")
    list(APPEND group_filters "${suite}.*")
    math(EXPR group_size "${group_size} + ${count}")
    if(suite MATCHES "${isolated}")
      flush_group()
    endif()
    continue()
  endif()
  flush_group()
  set(most ${chunk})
  if(suite MATCHES "${alone}")
    set(most 1)
  endif()
  math(EXPR parts "(${count} + ${most} - 1) / ${most}")
  math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
  set(index 0)
  set(part 1)
  while(index LESS count)
    list(SUBLIST cases_${number} ${index} ${per_part} members)
    list(LENGTH members group_size)
    if(parts EQUAL 1)
      set(group_names "${suite}")
    else()
      set(group_names "${suite}:${part}")
    endif()
    string(REPLACE ";" ":" group_filters "${members}")
    flush_group()
    math(EXPR index "${index} + ${per_part}")
    math(EXPR part "${part} + 1")
  endwhile()
endforeach()
flush_group()
write_list("${script}")
