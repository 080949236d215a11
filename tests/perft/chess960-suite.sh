#!/usr/bin/env bash
# Usage: chess960-suite.sh PERFT_TOOL SUITE MAX_DEPTH [STEP]
# Counts every position of a suite of lines "FEN ;D1 n ;D2 n ..." (or every
# STEP-th, from the first) with corvane-perft --chess960 at each depth up to
# MAX_DEPTH and fails on the first count that differs.
set -euo pipefail
tool="$1" suite="$2" max="$3" step="${4:-1}"
checked=0
number=-1
while IFS= read -r line; do
  [[ -n "$line" ]] || continue
  number=$((number + 1))
  ((number % step == 0)) || continue
  fen="${line%%;*}"
  fen="${fen% }"
  rest="${line#*;}"
  IFS=';' read -ra fields <<<"$rest"
  for field in "${fields[@]}"; do
    read -r name expected <<<"$field"
    depth="${name#D}"
    ((depth <= max)) || continue
    got="$("$tool" "$fen" "$depth" --chess960 | awk '/^nodes/ {print $2}')"
    if [[ "$got" != "$expected" ]]; then
      echo "$fen depth $depth: $got, expected $expected" >&2
      exit 1
    fi
    checked=$((checked + 1))
  done
done <"$suite"
echo "$checked counts equal"
