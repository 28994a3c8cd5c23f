# Registers a test program's cases with CTest, a few cases of one suite per process.
#
# Run by CTest (through the include file tests/CMakeLists.txt writes) whenever the program is
# newer than the list this script wrote last. Starting a sanitized test program costs a third of
# a second to a second of CPU, which over thousands of cases was most of the suite's time; cases
# of one suite share their fixture's set-up and rarely anything else, so they share a process.
# A suite is cut into parts of at most `chunk` cases so that a long parameterised sweep does not
# end the run alone on one core.
#
# Inputs: exe (the test program), executor (a list run before it: `cmake -E env ...`),
# workdir, out (the CTest file to write), chunk (cases per process).

execute_process(
  COMMAND ${executor} ${exe} --gtest_list_tests
  WORKING_DIRECTORY ${workdir}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed
  TIMEOUT 120)
get_filename_component(program ${exe} NAME)
if(NOT listed EQUAL 0)
  # A program that cannot list its cases is one failing test, not a silently empty suite.
  file(WRITE ${out} "add_test([==[${program}_LIST_FAILED]==] ${exe} --gtest_list_tests)\n")
  return()
endif()

# The listing is "Suite." lines, each followed by "  Case" lines; parameterised ones carry a
# "  # GetParam() = ..." comment, which is not part of the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases_${key} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND cases_${key} "${suite}.${case}")
    endif()
  endif()
endforeach()

# Each word of the executor bracketed, so paths with spaces survive.
set(executor_args "")
foreach(word IN LISTS executor)
  string(APPEND executor_args " [==[${word}]==]")
endforeach()
set(script "")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH cases_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  math(EXPR parts "(${count} + ${chunk} - 1) / ${chunk}")
  # Even parts: 11 cases at 10 a part run as 6 + 5, not 10 + 1.
  math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
  set(index 0)
  set(part 1)
  while(index LESS count)
    list(SUBLIST cases_${key} ${index} ${per_part} members)
    list(JOIN members ":" filter)
    if(parts EQUAL 1)
      set(name "${suite}")
    else()
      set(name "${suite}:${part}")
    endif()
    string(APPEND script
      "add_test([==[${name}]==]${executor_args} [==[${exe}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==])\n")
    math(EXPR index "${index} + ${per_part}")
    math(EXPR part "${part} + 1")
  endwhile()
endforeach()
file(WRITE ${out} "${script}")
