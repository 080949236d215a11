# The Chess960 perft suites counted by corvane-perft: chess960.epd (starts and
# opening positions) to depth 3 and every 8th of the 960 starts
# (chess960-starts.epd, made by tools/chess960-suite.py) to depth 4 in every
# run; every depth given (to 5) under the label "long" where nothing slows the tool.
add_test(NAME chess960-perft-suite
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chess960-suite.sh $<TARGET_FILE:corvane-perft>
    ${CMAKE_CURRENT_LIST_DIR}/chess960.epd 3)
add_test(NAME chess960-starts-perft-suite
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chess960-suite.sh $<TARGET_FILE:corvane-perft>
    ${CMAKE_CURRENT_LIST_DIR}/chess960-starts.epd 4 8)
set_tests_properties(chess960-perft-suite chess960-starts-perft-suite PROPERTIES
  LABELS chess960 TIMEOUT 300)
if(NOT CORVANE_SANITIZE AND NOT CORVANE_THREAD_SANITIZE)
  add_test(NAME chess960-perft-suite-full
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chess960-suite.sh $<TARGET_FILE:corvane-perft>
      ${CMAKE_CURRENT_LIST_DIR}/chess960.epd 5)
  add_test(NAME chess960-starts-perft-suite-full
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chess960-suite.sh $<TARGET_FILE:corvane-perft>
      ${CMAKE_CURRENT_LIST_DIR}/chess960-starts.epd 5)
  set_tests_properties(chess960-perft-suite-full chess960-starts-perft-suite-full PROPERTIES
    LABELS "chess960;long" TIMEOUT 900)
endif()
