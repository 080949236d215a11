// Coordinate move words as typed at the prompt or sent by an interface:
// e2e4, e7e8q, and the castling words oo, O-O, ooo, O-O-O.
#pragma once

#include <string>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

// The legal move of the side to move that word names, or 0. The board is left
// as it was (its piece-table order may change, as after any legality filter).
Move parseCoordinateMove(const char* word, Board& board);

// The move as it is listed and sent: from-square, to-square and, for a promotion,
// the lower-case piece letter (e2e4, e7e8q; castling is the king's move, e1g1).
std::string coordinateText(PlainMove m);
inline std::string coordinateText(Move m) { return coordinateText(plainOf(m)); }

}  // namespace corvane
