// The UCI protocol's words: what the arguments of its commands ask for, and
// the lines that report a search. The session over the search service is
// console/uci_session.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "engine/search_backend.h"

namespace corvane {

using Words = std::vector<std::string>;

Words splitWords(const std::string& line);
std::string lowerCase(std::string text);
// Input quoted back in an info string: its control bytes written as \xHH and a
// long one cut short, so that no line the interface reads carries them.
std::string quoted(const std::string& text);

// The legal move of board a UCI word names (e2e4, e7e8q; castling as the
// king's two squares); the null move when it names none.
Move parseUciMove(const std::string& word, Board& board);

// The position "startpos" and "ucinewgame" give.
Board startPosition();

enum class PositionOutcome {
  Set,        // board holds the position (up to an illegal move, if one was named)
  Unchanged,  // neither startpos nor fen: board is untouched
  Cleared,    // the FEN was refused: there is no position to search
};

struct PositionReading {
  PositionOutcome outcome = PositionOutcome::Set;
  std::vector<std::string> notes;  // what was wrong, one "info string" text each
  // When Set: the position before the moves, and the moves (up to an illegal one).
  Board setUp;
  std::vector<Move> moves;
};

// Sets board to what the words of a "position" command give (words[0] is
// "position"): startpos or fen FEN, then the moves after the word "moves", in
// long algebraic form (e2e4, e7e8q; castling as the king's two squares).
PositionReading readPosition(const std::vector<std::string>& words, Board& board);

// What a "position" command gives in Chess960 (words[0] is "position"): the
// FEN in X-FEN or Shredder-FEN, the moves with castling as the king taking its
// own rook. A FEN that cannot be played leaves the position unchanged.
struct Chess960Reading {
  PositionOutcome outcome = PositionOutcome::Set;
  std::vector<std::string> notes;
  SearchJob::Chess960Game game;  // when Set: up to an illegal move, if one was named
  Board root;  // the position reached without its castling rights, for the side to move
};
Chess960Reading readChess960Position(const Words& words);

// What "go" asked for (words[0] is "go"); a word it cannot read is a problem,
// and what it asked stays as if the word were not there.
struct GoRequest {
  SearchLimits limits;
  bool searchMoves = false;
  std::vector<std::string> searchMoveWords;  // the words after searchmoves, unread
  std::vector<std::string> problems;
};
GoRequest parseGo(const Words& words);
// The deepest "go depth" and "go mate" read (the fixed search stops at its own).
constexpr int DeepestGoDepth = 127;

// The info line of a report; multiPV: the search reports several lines.
// With wdlMaterial (full::wdlMaterial of the root, -1: none) the score is
// followed by the model's "wdl W D L".
std::string infoLine(const SearchProgress& report, bool multiPV, int wdlMaterial = -1);
std::string bestMoveLine(PlainMove best, PlainMove ponder);

}  // namespace corvane
