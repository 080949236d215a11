# Installs into a temporary prefix and runs what was installed; lints the man
# pages when mandoc is there; checks that the Debian package's version is the
# project's.
add_test(NAME install
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_install.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
          ${PROJECT_VERSION} ${CORVANE_INSTALL_GAMESDIR} ${CMAKE_INSTALL_BINDIR}
          ${CORVANE_INSTALLED_FILES})
set_tests_properties(install PROPERTIES LABELS install ENVIRONMENT "${CORVANE_TEST_ENVIRONMENT}")

find_program(CORVANE_MANDOC mandoc)
if(CORVANE_MANDOC)
  file(GLOB CORVANE_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.[1-9])
  # mandoc's lint exits 0 even for style notes; any line it prints fails the test.
  add_test(NAME man-pages
    COMMAND sh -c "out=$(\"$0\" -T lint \"$@\" 2>&1); printf '%s' \"$out\"; test -z \"$out\""
            ${CORVANE_MANDOC} ${CORVANE_MAN_PAGES})
  set_tests_properties(man-pages PROPERTIES LABELS install)
endif()

# debian/changelog's newest entry, "corvane (UPSTREAM-REVISION) ...", names the
# version the package is built as; project(VERSION) is the program's.
add_test(NAME debian-changelog-version
  COMMAND sh -c "got=$(sed -n '1s/^corvane (\\([^)]*\\)-[^-)]*).*/\\1/p' \"$0\"); test \"$got\" = \"$1\" || { echo \"debian/changelog: upstream version '$got', CMakeLists.txt: '$1'\"; exit 1; }"
          ${CMAKE_SOURCE_DIR}/debian/changelog ${PROJECT_VERSION})
set_tests_properties(debian-changelog-version PROPERTIES LABELS install)
