#!/usr/bin/env bash
# Book-making speed, side by side: corvane-book and polyglot make-book on the
# same large PGN (eco.pgn repeated to GAMES games), run alternately ROUNDS times
# each; prints the median times, games per second and their ratio. Then the
# median time of converting the whole gnuchess Polyglot book.
#
# Usage: tools/book_bench.sh [BUILD_DIR] [GAMES] [ROUNDS]   (defaults: build 100000 5)
# Needs pgn-extract (eco.pgn), polyglot and gnuchess-book.
set -euo pipefail
build=${1:-build}
games=${2:-100000}
rounds=${3:-5}
tool="$build/corvane-book"
polyglot=/usr/games/polyglot
eco=/usr/share/pgn-extract/eco.pgn
gnubook=/usr/share/games/gnuchess/book.bin
for need in "$tool" "$polyglot" "$eco" "$gnubook"; do
  [[ -e $need ]] || { echo "book_bench: $need is missing" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-book-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
pgn="$work/games.pgn"

# eco.pgn again and again, cut after the wanted number of games (each opens with its ECO tag).
per_copy=$(grep -c '^\[ECO ' "$eco")
copies=$(((games + per_copy - 1) / per_copy))
# (awk stops early, so the copying may end on a broken pipe.)
{ for ((i = 0; i < copies; i++)); do cat "$eco"; done |
  awk -v want="$games" '/^\[ECO / { if (++n > want) exit } { print }' >"$pgn"; } || true
read_games=$(grep -c '^\[ECO ' "$pgn")

# Wall time of one command in milliseconds.
millis() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
rate() { awk -v g="$1" -v ms="$2" 'BEGIN { printf "%.0f", (ms > 0 ? g * 1000 / ms : 0) }'; }

ours=() ours_all=() theirs=() theirs16=()
for ((r = 0; r < rounds; r++)); do
  ours+=("$(millis "$tool" --quiet "$pgn" -o "$work/ours.bk")")
  theirs+=("$(millis "$polyglot" make-book -pgn "$pgn" -bin "$work/theirs.bin")")
  ours_all+=("$(millis "$tool" --quiet --plies 500 "$pgn" -o "$work/ours-all.bk")")
  theirs16+=("$(millis "$polyglot" make-book -pgn "$pgn" -bin "$work/theirs16.bin" -max-ply 16)")
done
m_ours=$(median "${ours[@]}")
m_theirs=$(median "${theirs[@]}")
m_ours_all=$(median "${ours_all[@]}")
m_theirs16=$(median "${theirs16[@]}")

echo "PGN: $read_games games, $(($(stat -c %s "$pgn") / 1024)) KiB; medians of $rounds alternating runs"
printf '  %-44s %6s ms  %8s games/s\n' \
  "corvane-book (16 plies, the default)" "$m_ours" "$(rate "$read_games" "$m_ours")" \
  "polyglot make-book -max-ply 16" "$m_theirs16" "$(rate "$read_games" "$m_theirs16")" \
  "corvane-book --plies 500 (whole games)" "$m_ours_all" "$(rate "$read_games" "$m_ours_all")" \
  "polyglot make-book (default, whole games)" "$m_theirs" "$(rate "$read_games" "$m_theirs")"
awk -v a="$m_theirs16" -v b="$m_ours" -v c="$m_theirs" -v d="$m_ours_all" 'BEGIN {
  printf "  speed ratio corvane/polyglot: %.2f at 16 plies, %.2f on whole games\n",
    (b > 0 ? a / b : 0), (d > 0 ? c / d : 0) }'

conv=() conv16=()
for ((r = 0; r < rounds; r++)); do
  conv+=("$(millis "$tool" --quiet --plies 500 "$gnubook" -o "$work/gnu.bk")")
  conv16+=("$(millis "$tool" --quiet "$gnubook" -o "$work/gnu16.bk")")
done
echo "Polyglot book $gnubook ($(($(stat -c %s "$gnubook") / 16)) entries):"
printf '  %-44s %6s ms  (%s positions)\n' \
  "whole book (--plies 500)" "$(median "${conv[@]}")" \
  "$(($(stat -c %s "$work/gnu.bk") / 135))" \
  "first 16 plies (the default)" "$(median "${conv16[@]}")" \
  "$(($(stat -c %s "$work/gnu16.bk") / 135))"
