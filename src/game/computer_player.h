// Who answers for the computer's seat. The game flow asks it for a move and
// for its answer to a draw offer, and never knows which search stands behind
// it, so another search can play for the console without the flow changing.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace corvane {

class Board;

struct ComputerMove {
  Move move;               // the null move: no legal move
  int timeUsedMs = 0;      // of the search, or of the book probe
  std::int64_t nodes = 0;  // -1: the move came from the book
};

class ComputerPlayer {
 public:
  virtual ~ComputerPlayer() = default;
  // A move for the side to move of board, searched on the game's board itself
  // (a search may leave its piece table in another order, never its position).
  virtual ComputerMove play(Board& board) = 0;
  virtual bool acceptsDraw(int offeringSide) const = 0;
};

}  // namespace corvane
