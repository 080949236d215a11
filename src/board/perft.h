// Leaf counting over the game's own generation and legality code: every move is
// generated, made, tested with inCheck and unmade, exactly as the search does.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"

namespace corvane {

// Legal move sequences of depth plies from the position, side to move first.
// depth 0 counts 1. The board is left as it was (the table order may change).
std::uint64_t perft(Board& board, int side, int depth);

struct PerftRootMove {
  Move move;
  std::uint64_t nodes;
};
// The count under each legal root move, in generation order (depth >= 1).
std::vector<PerftRootMove> perftDivide(Board& board, int side, int depth);

}  // namespace corvane
