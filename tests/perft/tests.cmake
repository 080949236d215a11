# The Chess960 perft suite counted by corvane-perft: to depth 3 in every run,
# every depth given (to 5) under the label "long" where nothing slows the tool.
add_test(NAME chess960-perft-suite
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chess960-suite.sh $<TARGET_FILE:corvane-perft>
    ${CMAKE_CURRENT_LIST_DIR}/chess960.epd 3)
set_tests_properties(chess960-perft-suite PROPERTIES LABELS chess960 TIMEOUT 300)
if(NOT CORVANE_SANITIZE AND NOT CORVANE_THREAD_SANITIZE)
  add_test(NAME chess960-perft-suite-full
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chess960-suite.sh $<TARGET_FILE:corvane-perft>
      ${CMAKE_CURRENT_LIST_DIR}/chess960.epd 5)
  set_tests_properties(chess960-perft-suite-full PROPERTIES LABELS "chess960;long" TIMEOUT 900)
endif()
