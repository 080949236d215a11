#!/usr/bin/env bash
# Counts what an interface would show wrongly in a UCI engine's info lines, over
# the game transcripts of ../shared/tools/match.py (--log-dir): centipawn
# scores of 20000 or more (a mate shown as centipawns), mate scores at a depth
# above 2 x the mate's distance + 10 (iterations that go on past a proven
# mate), and seldepth below depth. Exit status 1 when any is found.
# Usage: tools/scan-info-lines.sh ENGINE_NAME LOG_FILE...
set -euo pipefail
if (($# < 2)); then
  echo "usage: tools/scan-info-lines.sh ENGINE_NAME LOG_FILE..." >&2
  exit 2
fi
name="$1"
shift
awk -v name="$name" '
  $2 == name && $3 == "<" && $4 == "info" && $5 == "depth" {
    lines++
    depth = $6; seldepth = -1; kind = ""; value = 0
    for (i = 5; i < NF; i++) {
      if ($i == "seldepth") seldepth = $(i + 1)
      if ($i == "score") { kind = $(i + 1); value = $(i + 2) }
    }
    magnitude = value < 0 ? -value : value
    if (kind == "cp") {
      if (magnitude > largest) largest = magnitude
      if (magnitude >= 20000) { mateAsCp++; if (shown++ < 5) print "cp: " $0 }
    }
    if (kind == "mate" && depth > 2 * magnitude + 10) { pastMate++; if (shown++ < 5) print "mate: " $0 }
    if (seldepth >= 0 && seldepth < depth) { shallow++; if (shown++ < 5) print "seldepth: " $0 }
  }
  END {
    printf "%d info lines of %s: %d with a centipawn score of 20000 or more (largest %d), " \
           "%d with depth above 2 x mate distance + 10, %d with seldepth below depth\n",
           lines, name, mateAsCp, largest, pastMate, shallow
    exit (mateAsCp + pastMate + shallow > 0) ? 1 : 0
  }' "$@"
