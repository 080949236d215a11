# Long runs of whole games (label "soak"), in a binary of their own so that
# they can be run or left out by label.
add_executable(corvane_soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_include_directories(corvane_soak PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(corvane_soak PRIVATE corvane_core GTest::gtest GTest::gtest_main)
target_compile_definitions(corvane_soak PRIVATE CORVANE_PROGRAM="$<TARGET_FILE:corvane>")
add_dependencies(corvane_soak corvane)
gtest_discover_tests(corvane_soak
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS soak TIMEOUT 1800 ENVIRONMENT "${CORVANE_TEST_ENVIRONMENT}")
