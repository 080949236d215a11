#!/usr/bin/env bash
# Instructions per node of the shipped program, driven over the xboard protocol,
# against corvane-bench on the same fixed-depth search. Counted by callgrind, so
# the figures do not depend on the machine's load; each side's start-up (a run
# that does not search) is subtracted. The two link different amounts of code,
# and the program must still get the search's board code compiled in place.
#
# Usage: tools/program-vs-bench.sh [--max-gap PERCENT] [BUILD_DIR]
# Prints both figures; exits 1 when the program needs more than PERCENT
# (default 2) more instructions per node than the bench, or plays another move.
set -euo pipefail

max_gap=2
if [[ "${1:-}" == --max-gap ]]; then
  max_gap="$2"
  shift 2
fi
build="${1:-build}"
program="$build/corvane"
bench="$build/corvane-bench"
for tool in "$program" "$bench"; do
  [[ -x "$tool" ]] || { echo "program-vs-bench: no $tool (build first)" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "program-vs-bench: needs valgrind" >&2; exit 2; }

# The bench's "open italian" at its default depth: about ten million nodes.
fen="r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -"
depth=6
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%s\n' "$fen" >"$work/position.fen"
setup="xboard\nprotover 2\nnew\nforce\nsd $depth\nsetboard $fen 0 1\n"
printf "${setup}go\nquit\n" >"$work/search.in"
printf "${setup}quit\n" >"$work/idle.in"

# Instructions of one run under callgrind; the program's output goes to $2.
count() {
  local out="$1"
  shift
  # The status is the program's own answer to quit, not a failure of the count.
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$out.log" "$@" >"$out" || true
  awk '/Collected/ {print $4}' "$out.log"
}

count "$work/program" "$program" <"$work/search.in" >"$work/program.count" &
count "$work/bench" "$bench" "$depth" "$work/position.fen" >"$work/bench.count" &
count "$work/program-idle" "$program" <"$work/idle.in" >"$work/program-idle.count" &
count "$work/bench-idle" "$bench" 1 "$work/position.fen" >"$work/bench-idle.count" &
wait
for run in program program-idle bench bench-idle; do
  [[ -s "$work/$run.count" ]] || { echo "program-vs-bench: no count for $run" >&2; exit 2; }
done

nodes="$(awk '/^total nodes/ {print $3}' "$work/bench")"
idle_nodes="$(awk '/^total nodes/ {print $3}' "$work/bench-idle")"
bench_move="$(awk 'NR == 2 {print $NF}' "$work/bench")"
program_move="$(awk '/^move / {print $2; exit}' "$work/program")"
if [[ "$program_move" != "$bench_move" ]]; then
  echo "program-vs-bench: the program played '$program_move', the bench '$bench_move'" >&2
  exit 1
fi
awk -v p="$(cat "$work/program.count")" -v p0="$(cat "$work/program-idle.count")" \
    -v b="$(cat "$work/bench.count")" -v b0="$(cat "$work/bench-idle.count")" \
    -v n="$nodes" -v n0="$idle_nodes" -v gap="$max_gap" -v depth="$depth" 'BEGIN {
  program = (p - p0) / n
  bench = (b - b0) / (n - n0)
  printf "depth %d, %d nodes: program %.1f instructions/node, bench %.1f, program/bench %.4f\n",
         depth, n, program, bench, program / bench
  if (program > bench * (1 + gap / 100)) {
    printf "program-vs-bench: the program is more than %s%% above the bench\n", gap > "/dev/stderr"
    exit 1
  }
}'
