# The shipped program against corvane-bench, instructions per node under
# callgrind (tools/program-vs-bench.sh): the program's own link must keep the
# search's board code in place. Release builds only (the optimised link is what
# it checks), and only where valgrind is installed.
find_program(CORVANE_VALGRIND valgrind)
if(CORVANE_VALGRIND AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CORVANE_SANITIZE)
  add_test(NAME program-speed-matches-bench
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/program-vs-bench.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(program-speed-matches-bench PROPERTIES
    LABELS speed TIMEOUT 600 ENVIRONMENT "${CORVANE_TEST_ENVIRONMENT}")
endif()
