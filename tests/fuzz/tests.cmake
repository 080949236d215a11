# libFuzzer targets, built in a clang configuration with CORVANE_FUZZ=ON:
#   CXX=clang++ cmake -S . -B build-fuzz -DCORVANE_FUZZ=ON
#   cmake --build build-fuzz --target corvane_fuzzers && ctest --test-dir build-fuzz -L fuzz
# Each target runs CORVANE_FUZZ_SECONDS under CTest (label "fuzz"), after
# replaying its saved inputs in regressions/<target>/.
option(CORVANE_FUZZ "Build the libFuzzer targets (needs clang++)" OFF)
set(CORVANE_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs under CTest")

if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang++ (configure with CXX=clang++)")
  endif()
  set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
  set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

  # The library again, instrumented for coverage and with the board's own checks on.
  # Source properties hold per directory: the network's object and the kernels'
  # exact rounding are set again for this library.
  set_source_files_properties(${CORVANE_NETWORK_OBJECT} PROPERTIES
    COMPILE_DEFINITIONS CORVANE_NETWORK_FILE="${CORVANE_NETWORK_FILE}"
    OBJECT_DEPENDS ${CORVANE_NETWORK_FILE})
  set_source_files_properties(${CORVANE_KERNEL_SOURCES} PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
  add_library(corvane_fuzz_core STATIC ${CORVANE_SOURCES} ${CORVANE_NETWORK_OBJECT})
  target_include_directories(corvane_fuzz_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(corvane_fuzz_core PUBLIC ${fuzz_sanitizers} PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_definitions(corvane_fuzz_core PUBLIC CORVANE_BOARD_CHECKS=1 CORVANE_SANITIZED=1)
  target_link_options(corvane_fuzz_core PUBLIC ${fuzz_sanitizers})
  target_link_libraries(corvane_fuzz_core PUBLIC OpenMP::OpenMP_CXX)

  add_executable(fuzz-make-seeds ${fuzz_dir}/make_seeds.cpp)
  target_include_directories(fuzz-make-seeds PRIVATE ${fuzz_dir})
  target_link_libraries(fuzz-make-seeds PRIVATE corvane_core)
  add_custom_target(corvane_fuzzers DEPENDS fuzz-make-seeds)

  set(fuzz_seeds ${CMAKE_BINARY_DIR}/fuzz-seeds)
  add_test(NAME fuzz-seeds COMMAND fuzz-make-seeds ${fuzz_seeds})
  set_tests_properties(fuzz-seeds PROPERTIES LABELS fuzz FIXTURES_SETUP fuzz_seeds
    ENVIRONMENT "${CORVANE_TEST_ENVIRONMENT}")

  foreach(target program fen san coordinate gamefile posfile book pgn polyglot)
    add_executable(fuzz-${target} ${fuzz_dir}/${target}_fuzz.cpp)
    target_include_directories(fuzz-${target} PRIVATE ${fuzz_dir})
    target_compile_options(fuzz-${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz-${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz-${target} PRIVATE corvane_fuzz_core)
    add_dependencies(corvane_fuzzers fuzz-${target})

    add_test(NAME fuzz-${target}
      COMMAND bash ${fuzz_dir}/run_fuzz.sh $<TARGET_FILE:fuzz-${target}> ${fuzz_seeds}/${target}
              ${CMAKE_BINARY_DIR}/fuzz-work/${target} ${fuzz_dir}/regressions/${target}
              ${CORVANE_FUZZ_SECONDS})
    math(EXPR fuzz_timeout "${CORVANE_FUZZ_SECONDS} + 300")
    set_tests_properties(fuzz-${target} PROPERTIES
      LABELS fuzz FIXTURES_REQUIRED fuzz_seeds TIMEOUT ${fuzz_timeout}
      ENVIRONMENT "${CORVANE_TEST_ENVIRONMENT}")
  endforeach()
endif()
