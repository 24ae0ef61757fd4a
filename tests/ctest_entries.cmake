# CTest's entries for a test binary (the roads', then the rest's), read by CTest from the list the
# binary printed of itself when it was linked (--gtest_list_tests). The tree's generated
# test_environment.cmake sets, and includes this file once a binary:
#   TEST_BINARY, TEST_LIST, TEST_DIR   the binary, its list, the folder the tests run in
#   TEST_ENVIRONMENT                   the environment every entry runs with (a list)
#   UNIT_TIMEOUT, ROAD_TIMEOUT         the hang guards of a unit entry and of a road not in ROADS
#   ROADS                              suite=seconds for each road (tests/e2e)
#   PER_SUITE                          ON: a suite's tests share one process; OFF: one each
# A road runs one test a process, with its own time limit, labelled `road`; every other entry is
# labelled `unit`. A process a suite saves the start of the binary, its folders and the fixture's
# first loads for every test but the first: the suite takes a third of the processor time it takes
# a test a process. A suite's tests still run in the order they are written, in a process no other
# suite shares; the one-process shards run them shuffled beside every other suite.
if(NOT EXISTS "${TEST_LIST}")
  return()
endif()
foreach(entry IN LISTS ROADS)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 road)
  list(GET entry 1 seconds)
  set(road_${road} ${seconds})
endforeach()
file(STRINGS "${TEST_LIST}" lines)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(NOT line MATCHES "^  ([A-Za-z0-9_/]+)( .*)?$" OR suite STREQUAL "")
    continue()
  endif()
  set(test "${suite}.${CMAKE_MATCH_1}")
  # A suite of the end-to-end folder that ROADS forgot is still a road, under the common limit.
  if(DEFINED road_${suite} OR suite MATCHES "EndToEnd$")
    set(seconds ${ROAD_TIMEOUT})
    if(DEFINED road_${suite})
      set(seconds ${road_${suite}})
    endif()
    # The road is told its limit: a little before it, its windows keep what explains where it was
    # (tests/support/game_window.h), which CTest's end of it would not.
    add_test("${test}" "${TEST_BINARY}" "--gtest_filter=${test}")
    set_tests_properties("${test}" PROPERTIES WORKING_DIRECTORY "${TEST_DIR}"
      ENVIRONMENT "${TEST_ENVIRONMENT};ASTROVANE_ROAD_SECONDS=${seconds}"
      LABELS road PROCESSORS 1 COST ${seconds}0 TIMEOUT ${seconds} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  elseif(PER_SUITE)
    if(NOT DEFINED entered_${suite})
      set(entered_${suite} ON)
      add_test("${suite}" "${TEST_BINARY}" "--gtest_filter=${suite}.*")
      set_tests_properties("${suite}" PROPERTIES WORKING_DIRECTORY "${TEST_DIR}" ENVIRONMENT "${TEST_ENVIRONMENT}"
        LABELS unit TIMEOUT ${UNIT_TIMEOUT})
    endif()
  else()
    add_test("${test}" "${TEST_BINARY}" "--gtest_filter=${test}")
    set_tests_properties("${test}" PROPERTIES WORKING_DIRECTORY "${TEST_DIR}" ENVIRONMENT "${TEST_ENVIRONMENT}"
      LABELS unit TIMEOUT ${UNIT_TIMEOUT})
  endif()
endforeach()
