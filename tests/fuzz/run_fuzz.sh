#!/usr/bin/env bash
# Runs one fuzz target under CTest: first every saved regression input once,
# then a time-bounded fuzzing run from the seed corpus. Any crash, leak,
# sanitizer report, hang (-timeout) or memory blow-up (-rss_limit_mb) makes
# libFuzzer exit non-zero, which fails the test.
#
# Usage: run_fuzz.sh FUZZER SEED_DIR WORK_DIR REGRESSION_DIR SECONDS
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 regressions=$4 seconds=$5

mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
export OMP_NUM_THREADS=2
# A target's private directory lands here, so even a crashed run leaves
# nothing behind outside the build tree.
export TMPDIR="$work/tmp"
if [[ -d $regressions ]] && compgen -G "$regressions/*" >/dev/null; then
  echo "replaying $(ls "$regressions" | wc -l) regression input(s) from $regressions"
  "$fuzzer" -timeout=25 -rss_limit_mb=2560 "$regressions"/*
fi
rc=0
"$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" \
  >"$work/log" 2>&1 || rc=$?
# The progress lines are many and say little; keep the rest (reports, final stats).
grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$work/log" || true
exit "$rc"
