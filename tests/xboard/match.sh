#!/usr/bin/env bash
# Plays a match of the engine against Fairy-Max behind a real XBoard under a
# virtual X server, keeps every game (PGN) and XBoard's protocol log, and
# prints a summary. Exits non-zero when any game was lost by an illegal move,
# a crash, a protocol error or on time (a hung engine loses on time), when an
# engine process ended badly, or when the match did not finish.
#
# Usage: match.sh [--engine PATH] [--engine-arg WORD]... [--games N] [--tc MINUTES]
#                 [--inc SECONDS] [--out DIR] [--opponent PATH] [--guard SECONDS] [--uci]
#                 [--variant NAME]
#        match.sh --summary-only --out DIR --games N [--uci]  (summarise a finished run again)
# --uci plays the engine in its UCI mode behind Debian's polyglot, and checks
# the UCI lines it sent (polyglot's log) instead of its xboard lines.
# --engine-arg passes one word to the engine's command line (repeat it for
# more; e.g. --engine-arg --search --engine-arg full). --variant plays XBoard's
# variant of that name (fischerandom: a new shuffled start each game) against an
# opponent that offers it.
# Needs Debian's xboard, fairymax and xvfb (xvfb-run), and a C compiler for the relay.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
engine="$here/../../build/corvane"
games=20
tc=2
inc=1
out=""
opponent="$(command -v fairymax || echo /usr/games/fairymax)"
guard=""
summary_only=0
uci=0
variant=normal
engine_args=()

while (($#)); do
  case "$1" in
    --engine) engine="$2"; shift 2 ;;
    --engine-arg) engine_args+=("$2"); shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --inc) inc="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --opponent) opponent="$2"; shift 2 ;;
    --guard) guard="$2"; shift 2 ;;
    --summary-only) summary_only=1; shift ;;
    --uci) uci=1; shift ;;
    --variant) variant="$2"; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "match.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

# The match is over when XBoard has sent the last game's result (its "final
# score" line can sit in its output buffer).
match_over() {
  grep -q 'final score' "$console" 2>/dev/null && return 0
  local results
  results=$(grep -c '^[0-9]* >first : result ' "$debug" 2>/dev/null) || true
  ((${results:-0} >= games))
}

pgn="$out/games.pgn" debug="$out/xboard-debug.log" status="$out/engine-exits.txt"
stderr_log="$out/engine-stderr.txt" console="$out/xboard-output.txt" uci_log="$out/polyglot.log"
if ((summary_only)); then
  [[ -d $out ]] || { echo "match.sh: no run in '$out'" >&2; exit 2; }
  elapsed=0 guard=0 finished=0
  if match_over; then finished=1; fi
else
xboard="$(command -v xboard || echo /usr/games/xboard)"
polyglot="$(command -v polyglot || echo /usr/games/polyglot)"
((uci)) || polyglot="$xboard"
for tool in "$xboard" "$opponent" "$polyglot" "$(command -v xvfb-run || true)" "$(command -v cc || true)"; do
  if [[ -z $tool || ! -x $tool ]]; then
    echo "match.sh: missing tool (${tool:-xvfb-run or cc}); install xboard fairymax xvfb polyglot" >&2
    exit 2
  fi
done
engine="$(realpath "$engine")"
[[ -x $engine ]] || { echo "match.sh: no engine at $engine" >&2; exit 2; }
[[ -n $out ]] || out="$(mktemp -d /tmp/corvane-match.XXXXXX)"
mkdir -p "$out"
out="$(realpath "$out")"
# Each game takes at most both clocks plus an increment per move; allow generously.
[[ -n $guard ]] || guard=$((games * (tc * 120 + inc * 400 + 60) + 120))

pgn="$out/games.pgn" debug="$out/xboard-debug.log" status="$out/engine-exits.txt"
stderr_log="$out/engine-stderr.txt" console="$out/xboard-output.txt" uci_log="$out/polyglot.log"
rm -f "$pgn" "$debug" "$status" "$stderr_log" "$console" "$uci_log"
cc -std=c11 -O2 -o "$out/relay" "$here/relay.c"
mkdir -p "$out/engine-dir" "$out/opponent-dir"
first="$out/relay $status $stderr_log $engine${engine_args[*]:+ ${engine_args[*]}}" reuse_first=()
if ((uci)); then
  # Polyglot speaks xboard to XBoard and UCI to the relayed engine; a fresh
  # polyglot (and engine) per game, as in the xboard match.
  cat >"$out/polyglot.ini" <<INI
[PolyGlot]
EngineCommand = $first
EngineDir = $out/engine-dir
Log = true
LogFile = $uci_log
Book = false
INI
  first="$polyglot $out/polyglot.ini" reuse_first=(-xreuse)
fi

echo "match: $games games, $(basename "$engine")${engine_args[*]:+ ${engine_args[*]}} against $(basename "$opponent"), ${tc} min + ${inc} s, in $out"
start=$(date +%s)
# XBoard prints the final score but does not always exit afterwards, so the
# script ends it (its own process group: XBoard, the X server, the engines).
# Its system settings file chains to the user's ~/.xboardrc, found through the
# password entry and read before the command line; saving nothing on exit
# leaves that file as it was.
setsid xvfb-run -a "$xboard" -noGUI -mg "$games" -variant "$variant" \
  -saveSettingsOnExit false \
  -fcp "$first" -fd "$out/engine-dir" "${reuse_first[@]}" \
  -scp "$opponent" -sd "$out/opponent-dir" -secondComputerString "" -xreuse2 \
  -tc "$tc" -inc "$inc" -autoCallFlag true -testLegality true \
  -saveGameFile "$pgn" -debugMode true -nameOfDebugFile "$debug" \
  </dev/null >"$console" 2>&1 &
group=$!
# xvfb-run (the group's leader) is spared the TERM: killed, it would leave its
# temporary directory behind; once XBoard has gone it removes that directory
# and ends the X server itself. Whatever is left after five seconds is killed.
stop_match() {
  local pid _
  for pid in $(ps -e -o pid=,pgid= | awk -v group="$group" '$2 == group && $1 != group { print $1 }'); do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for _ in {1..50}; do
    kill -0 -- "-$group" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$group" 2>/dev/null || true
}
trap stop_match EXIT
trap 'exit 130' INT TERM
finished=0
while kill -0 "$group" 2>/dev/null; do
  if match_over; then finished=1; sleep 3; break; fi
  (($(date +%s) - start < guard)) || break
  sleep 2
done
match_over && finished=1
stop_match
wait "$group" 2>/dev/null || true
elapsed=$(($(date +%s) - start))
fi

# --- summary ---------------------------------------------------------------
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -f $pgn ]] || : >"$pgn"
# One line per game from XBoard's log: our colour (w/b)|result|why it ended.
# (The PGN file misses games that ended before a move was made.)
awk '
  /^New game \([0-9]+\): / { colour = $NF; gsub(/[()]/, "", colour) }
  /^[0-9]+ >first : result / {
    line = $0; sub(/^[0-9]+ >first : result /, "", line)
    result = line; sub(/ .*/, "", result)
    why = line; sub(/^[^{]*\{/, "", why); sub(/\}[^}]*$/, "", why)
    print colour "|" result "|" why
  }
' "$debug" >"$out/games.txt" 2>/dev/null || : >"$out/games.txt"

played=$(wc -l <"$out/games.txt")
ours_won=0 ours_lost=0 drawn=0 unfinished=0 illegal=0 on_time=0 bad_claim=0 game=0
while IFS='|' read -r colour result why; do
  game=$((game + 1))
  lost=0
  case "$result" in
    1-0) if [[ $colour == w ]]; then ours_won=$((ours_won + 1)); else ours_lost=$((ours_lost + 1)); lost=1; fi ;;
    0-1) if [[ $colour == b ]]; then ours_won=$((ours_won + 1)); else ours_lost=$((ours_lost + 1)); lost=1; fi ;;
    1/2-1/2) drawn=$((drawn + 1)) ;;
    *) unfinished=$((unfinished + 1)); fail "game $game has no result: $result {$why}" ;;
  esac
  if ((lost)); then
    shopt -s nocasematch
    if [[ $why == *illegal* || $why == *invalid\ move* ]]; then
      illegal=$((illegal + 1)); fail "game $game lost by an illegal move: {$why}"
    elif [[ $why == *time* ]]; then
      on_time=$((on_time + 1)); fail "game $game lost on time (hung or slow engine): {$why}"
    elif [[ $why == *claim* || $why == *disconnect* || $why == *crash* || $why == *forfeit* ]]; then
      bad_claim=$((bad_claim + 1)); fail "game $game lost by a protocol error: {$why}"
    fi
    shopt -u nocasematch
  fi
done <"$out/games.txt"
((finished)) || fail "the match did not finish within ${guard}s"
((played == games)) || fail "$played of $games games were played in ${elapsed}s"

# How each engine process ended: after quit, status 1 in xboard mode and 0 in UCI
# mode, or the interface's SIGTERM, are fine.
crashes=0 processes=0
if [[ -f $status ]]; then
  while read -r pid how value _after signals; do
    processes=$((processes + 1))
    if [[ $how == exit && $value == $((uci ? 0 : 1)) ]]; then continue; fi
    if [[ $how == signal && ($value == 15 || $value == 9) && $signals == *TERM* ]]; then continue; fi
    crashes=$((crashes + 1)); fail "engine process $pid ended by $how $value (signals passed on: $signals)"
  done <"$status"
fi
((processes >= played)) || fail "only $processes engine exits recorded for $played games"
if [[ -s $stderr_log ]]; then fail "the engine wrote to standard error:"; head -20 "$stderr_log"; fi

if ((uci)); then
  # Every UCI line each engine process sent from its "id name" on (the
  # console's start-up lines come before it and an interface ignores them):
  # the handshake's options, and the info lines of either search.
  awk '/ POLYGLOT \*\*\* START \*\*\*/ { on = 0 }
       sub(/^[0-9.]+ Engine->Adapter: /, "") { if (/^id name /) on = 1; if (on) print }' \
    "$uci_log" 2>/dev/null |
    grep -v -E '^(id (name Corvane 1\.1|author .+)|option name [A-Za-z0-9_ ]+ type (check|spin|combo|button|string)( .*)?|uciok|readyok|bestmove ([a-h][1-8][a-h][1-8][qrbn]?|0000)( ponder [a-h][1-8][a-h][1-8][qrbn]?)?|info depth [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)( nodes [0-9]+ nps [0-9]+ time [0-9]+ pv [a-h][1-8][a-h][1-8][qrbn]?)?|info depth [0-9]+ seldepth [0-9]+ multipv [0-9]+ score (cp|mate) -?[0-9]+( lowerbound| upperbound)? nodes [0-9]+ nps [0-9]+ time [0-9]+ hashfull [0-9]+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+|info string .*|EOF)$' \
    >"$out/unexpected-lines.txt" || true
else
  # Every line the engine sent must be one the protocol expects from it (the
  # start-up lines come before the interface's "xboard" and are ignored by it).
  grep -E '^[0-9]+ <first : ' "$debug" 2>/dev/null | sed -E 's/^[0-9]+ <first : //' |
    grep -v -E '^(feature .*|move [a-h][1-8][a-h][1-8][qrbn]?|move O-O(-O)?|1/2-1/2 \{(Draw by repetition|Draw by fifty move rule|Insufficient material)\}|pong -?[0-9]+|Hint: [a-h][1-8][a-h][1-8][qrbn]?|\[corvane\] (time|maxdepth set to|movecount)( =)? -?[0-9]+|Error \(unknown command\): .*|1-0 \{White mates\}|0-1 \{Black mates\}|1/2-1/2 \{Stalemate\}|offer draw|computer mates|[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][qrbn]?)+|Board set OK\.|Orrinvale 1\.1 QT|Loading Openingbook into memory\. \(Please Wait\)| Type .help. for help\. See known bugs with .about.\.|No Game \] |)$' \
    >"$out/unexpected-lines.txt" || true
fi
if [[ -s $out/unexpected-lines.txt ]]; then
  fail "the engine sent $(wc -l <"$out/unexpected-lines.txt") unexpected line(s), e.g.:"
  sort "$out/unexpected-lines.txt" | uniq -c | sort -rn | head -10
fi

echo
echo "---- match summary ($elapsed s) ----"
printf 'games played:        %d of %d (%d in the PGN file)\n' "$played" "$games" "$(grep -c '^\[Event ' "$pgn" || true)"
printf 'Corvane won/drew/lost: %d / %d / %d   (unfinished %d)\n' "$ours_won" "$drawn" "$ours_lost" "$unfinished"
printf 'lost by illegal move: %d   lost on time: %d   lost by protocol error: %d\n' "$illegal" "$on_time" "$bad_claim"
printf 'engine processes:    %d   bad exits (crashes): %d\n' "$processes" "$crashes"
# The share of its clock the engine used in each game: from the clock XBoard
# reports before each of its moves, T0 - Tlast + inc * (moves between them),
# against T0 + inc * (moves between them).
awk -v inc="$((inc * 100))" '
  function close_game() { if (n > 1) { share += (t0 - last + inc * (n - 1)) / (t0 + inc * (n - 1)); games++ } n = 0 }
  /^New game \([0-9]+\): / { close_game() }
  /^[0-9]+ >first : time [0-9]+/ { t = $NF + 0; if (n == 0) t0 = t; last = t; n++ }
  END { close_game(); if (games) printf "clock used:          %.0f%% of what the engine had, on average over %d games\n", 100 * share / games, games }
' "$debug" 2>/dev/null || true
echo "how games ended:"
cut -d'|' -f2,3 "$out/games.txt" | sort | uniq -c | sort -rn | sed 's/|/  /'
echo "files: $pgn, $debug, $status"
if ((failures)); then
  echo "match: FAILED ($failures problem(s))"
  exit 1
fi
echo "match: OK"
