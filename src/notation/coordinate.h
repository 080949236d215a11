// Coordinate move words as typed at the prompt or sent by an interface:
// e2e4, e7e8q, and the castling words oo, O-O, ooo, O-O-O.
#pragma once

#include "board/board.h"
#include "board/types.h"

namespace corvane {

// The legal move of the side to move that word names, or 0. The board is left
// as it was (its piece-table order may change, as after any legality filter).
Move parseCoordinateMove(const char* word, Board& board);

}  // namespace corvane
