#!/usr/bin/env bash
# The tests of the threaded code (the search service, the UCI session over it,
# the full search's threads and the analysis pool) under ThreadSanitizer, in
# build-tsan. Any report fails the run.
# tools/tsan-tests.sh [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-SearchService.*:Uci.*:UciThreads.*:FullSearchThreads.*:AnalysisSearch.*}"
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON \
  -DCORVANE_THREAD_SANITIZE=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target corvane_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  build-tsan/tests/corvane_tests --gtest_filter="$filter"
