#!/usr/bin/env bash
# Leaves per second of corvane-perft against Debian's stockfish ("go perft N") on
# the six standard perft positions, runs alternating, medians per position.
#
#   tools/perft-vs-stockfish.sh [--perft PATH] [--stockfish PATH] [--rounds N] [--quick]
#
# corvane-perft is timed as a whole process (start-up included); stockfish from
# "go perft" to its "Nodes searched" line in one running engine, so its start-up
# is left out. --quick searches one ply less everywhere. Exits 1 when a count differs.
set -euo pipefail

perft="$(dirname "$0")/../build/corvane-perft"
stockfish=/usr/games/stockfish
rounds=3
quick=0
while (($#)); do
  case "$1" in
    --perft) perft="$2"; shift 2 ;;
    --stockfish) stockfish="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "usage: $0 [--perft PATH] [--stockfish PATH] [--rounds N] [--quick]" >&2; exit 2 ;;
  esac
done
[[ -x "$perft" ]] || { echo "no corvane-perft at $perft (build it first)" >&2; exit 2; }
[[ -x "$stockfish" ]] || { echo "no stockfish at $stockfish" >&2; exit 2; }
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "--rounds needs a positive number" >&2; exit 2; }

names=(start kiwipete endgame mirror-4 position-5 position-6)
fens=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
)
depths=(6 5 7 6 5 5)

now() { echo "${EPOCHREALTIME/[,.]/}"; }  # microseconds

coproc SF { exec "$stockfish"; }
trap 'echo quit >&"${SF[1]}" 2>/dev/null || true' EXIT
sf_ready() {
  echo isready >&"${SF[1]}"
  local line
  while read -r line <&"${SF[0]}"; do [[ "$line" == readyok* ]] && return; done
  echo "stockfish stopped" >&2; exit 1
}
echo uci >&"${SF[1]}"
sf_ready

declare -A ours theirs
for ((r = 0; r < rounds; ++r)); do
  for i in "${!fens[@]}"; do
    d=$((depths[i] - quick))
    # Alternate which program goes first, so neither always runs on a warmer machine.
    for who in $( ((r % 2)) && echo "sf us" || echo "us sf"); do
      if [[ $who == us ]]; then
        t0=$(now)
        out=$("$perft" "${fens[i]}" "$d")
        t1=$(now)
        n=$(awk '$1 == "nodes" { print $2 }' <<<"$out")
        ours[$i]+="$((t1 - t0)) "
        countUs[$i]=$n
      else
        echo "position fen ${fens[i]}" >&"${SF[1]}"
        sf_ready
        t0=$(now)
        echo "go perft $d" >&"${SF[1]}"
        n=""
        while read -r line <&"${SF[0]}"; do
          if [[ "$line" == "Nodes searched: "* ]]; then n=${line#Nodes searched: }; break; fi
        done
        t1=$(now)
        theirs[$i]+="$((t1 - t0)) "
        countSf[$i]=$n
      fi
    done
    if [[ "${countUs[i]}" != "${countSf[i]}" ]]; then
      echo "${names[i]}: counts differ: corvane-perft ${countUs[i]}, stockfish ${countSf[i]}" >&2
      exit 1
    fi
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

printf '%-11s %5s %11s %17s %17s %7s\n' position depth leaves "corvane leaves/s" "stockfish leaves/s" ratio
totalLeaves=0 totalUs=0 totalSf=0
for i in "${!fens[@]}"; do
  mu=$(median "${ours[$i]}")
  ms=$(median "${theirs[$i]}")
  n=${countUs[$i]}
  awk -v name="${names[i]}" -v d=$((depths[i] - quick)) -v n="$n" -v us="$mu" -v sf="$ms" 'BEGIN {
    printf "%-11s %5d %11d %17.0f %17.0f %7.2f\n", name, d, n, n / us * 1e6, n / sf * 1e6, sf / us }'
  totalLeaves=$((totalLeaves + n))
  totalUs=$(awk -v a="$totalUs" -v b="$mu" 'BEGIN { print a + b }')
  totalSf=$(awk -v a="$totalSf" -v b="$ms" 'BEGIN { print a + b }')
done
awk -v n="$totalLeaves" -v us="$totalUs" -v sf="$totalSf" -v r="$rounds" 'BEGIN {
  printf "%-11s %5s %11d %17.0f %17.0f %7.2f\n", "overall", "", n, n / us * 1e6, n / sf * 1e6, sf / us
  printf "(medians of %d alternated runs; overall = all leaves over the sum of the median times)\n", r }'
