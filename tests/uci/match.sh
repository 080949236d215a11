#!/usr/bin/env bash
# Plays a match of the engine in its UCI mode behind Debian's polyglot, under a
# real XBoard against Fairy-Max, with the xboard match's checks (no illegal
# move, no time loss, no crash, no stall, only the protocol's lines) and the
# share of its clock the engine used. Takes the xboard match's options.
# Needs polyglot as well as what tests/xboard/match.sh needs.
exec "$(dirname "$0")/../xboard/match.sh" --uci "$@"
