#!/usr/bin/env bash
# Builds the programs with profile-guided optimisation (GCC): an instrumented
# build, a training search over tools/pgo-positions.fen (positions other than
# corvane-bench's, so the bench still measures positions the profile never saw),
# then the optimised build in the same directory.
#   tools/pgo-build.sh [build-dir]   (default build-pgo)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-pgo}"
mkdir -p "$dir"
profile="$(cd "$dir" && pwd)/pgo-profile"
rm -rf "$profile"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_PGO=generate -DCORVANE_PGO_DIR="$profile"
cmake --build "$dir" -j"$(nproc)" --target corvane-bench
"$dir/corvane-bench" 6 tools/pgo-positions.fen
cmake -S . -B "$dir" -DCORVANE_PGO=use
cmake --build "$dir" -j"$(nproc)"
echo "profile-guided build in $dir"
