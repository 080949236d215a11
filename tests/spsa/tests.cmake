# The SPSA driver's tests (tools/spsa, Python 3). Their round trip through a
# tuning build's options runs when CORVANE_TUNE_PROGRAM names one: this build's
# program when it is a tuning build, CI's build-tune otherwise.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME Spsa.Driver COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/spsa_test.py)
  if(CORVANE_TUNE)
    set_tests_properties(Spsa.Driver PROPERTIES
      ENVIRONMENT "CORVANE_TUNE_PROGRAM=$<TARGET_FILE:corvane>")
  endif()
endif()
