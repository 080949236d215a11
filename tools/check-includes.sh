#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a folder that it may
# not depend on, or defines members of a class declared in another folder.
# Includes point down only:
#   console -> game -> notation / engine -> board
# (notation and engine are side by side and include neither the other; perft,
# the leaf counter of the perft tool, stands on board alone and nothing in src/
# includes it; training, the library of the training tools, stands on engine
# and board and nothing else in src/ includes it).
# Inside engine/, the rooms of the two searches never include each other, the
# network (engine/full/nnue) sees the position, never the search, and the full
# engine meets the game's board through its bridge alone.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The folders each folder may include besides itself.
allowed() {
  case "$1" in
    board) echo "" ;;
    engine | notation | perft) echo "board" ;;
    training) echo "board engine" ;;
    game) echo "board engine notation" ;;
    console) echo "board engine notation game" ;;
    *) echo "board engine notation game console" ;;  # the entry point
  esac
}

status=0
while IFS= read -r -d '' file; do
  dir="${file%%/*}"
  [[ "$file" == */* ]] || dir=main
  ok=" $dir $(allowed "$dir") "
  while IFS= read -r target; do
    if [[ "$ok" != *" $target "* ]]; then
      echo "upward include: $file includes $target/" >&2
      status=1
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)/.*|\1|p' "$file")
  while IFS= read -r target; do
    case "$file:$target" in
      engine/full/bridge.cpp:board/board.h) ;;
      engine/full/*:board/board.h)
        echo "the full engine meets the board through its bridge: $file includes $target" >&2
        status=1 ;;
      engine/full/*:engine/classic/* | engine/classic/*:engine/full/*)
        echo "include between the searches' rooms: $file includes $target" >&2
        status=1 ;;
      engine/full/nnue/*:engine/full/nnue/* | engine/full/nnue/*:engine/full/position.h | \
        engine/full/nnue/*:engine/full/attacks.h | engine/full/nnue/*:engine/full/score.h) ;;
      engine/full/nnue/*:engine/*)
        echo "the network includes more than the position: $file includes $target" >&2
        status=1 ;;
    esac
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*/[^"]*\)".*|\1|p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | tr '\n' '\0')
# A member defined outside its class belongs in the class's folder: defined
# elsewhere, it is a dependency at link time that no include shows (a class of
# board/ read from text in notation/ would tie engine/ to notation/).
declare -A classFolder=()
while IFS=: read -r header declaration; do
  name="$(sed -E 's/^(class|struct) ([A-Za-z0-9_]+).*/\2/' <<<"$declaration")"
  classFolder[$name]+=" ${header%%/*} "  # a name may stand in several namespaces
done < <(find . -name '*.h' | sed 's|^\./||' | sort |
  xargs grep -H -E '^(class|struct) [A-Z][A-Za-z0-9_]*( final)?( : [^;]*)? \{')

while IFS= read -r -d '' file; do
  dir="${file%%/*}"
  while IFS= read -r name; do
    owners="${classFolder[$name]:-}"
    if [[ -n "$owners" && "$owners" != *" $dir "* ]]; then
      read -ra folders <<<"$owners"
      echo "definition across folders: $file defines members of $name, declared in ${folders[*]/%//}" >&2
      status=1
    fi
  done < <(grep -oE '^[^ #/][^(]*\b[A-Z][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*\(' "$file" |
    grep -oE '[A-Z][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*\($' | sed 's/::.*//' | sort -u)
done < <(find . -name '*.cpp' | sed 's|^\./||' | tr '\n' '\0')
exit "$status"
