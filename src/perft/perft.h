// Leaf counting. MakeUnmake runs the game's own generation and legality code:
// every move is generated, made, tested with inCheck and unmade, exactly as the
// search does, which is what checks those paths. Bulk counts with a generator of
// its own (perft/bulkperft.h), many times faster, and falls back to MakeUnmake
// for positions that generator does not take.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"

namespace corvane {

enum class PerftMode { MakeUnmake, Bulk };

// Legal move sequences of depth plies from the position, side to move first.
// depth 0 counts 1. The board is left as it was (the table order may change).
std::uint64_t perft(Board& board, int side, int depth, PerftMode mode = PerftMode::MakeUnmake);

struct PerftRootMove {
  Move move;
  std::uint64_t nodes;
};
// The count under each legal root move, in generation order (depth >= 1).
std::vector<PerftRootMove> perftDivide(Board& board, int side, int depth,
                                       PerftMode mode = PerftMode::MakeUnmake);

}  // namespace corvane
