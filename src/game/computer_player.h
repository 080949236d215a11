// Who answers for the computer's seat. The game flow asks it for a move and
// for its answer to a draw offer, the console sets its depth and book, and
// neither knows which search stands behind it, so another search can play for
// the console without either changing.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace corvane {

class Board;

// The depths the console's "sd", the xboard protocol's "sd" and the UCI
// Depth option offer, and the one a new game starts with.
constexpr int MinDepthSetting = 1;
constexpr int MaxDepthSetting = 14;
constexpr int DefaultDepth = 6;
static_assert(MaxDepthSetting <= MaxSearchPly, "every depth offered has its move lists");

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

  // The settings every search in the seat shares, which the console and the
  // xboard protocol change: the depth ("sd", kept within MinDepthSetting..
  // MaxDepthSetting) and the book switch.
  virtual int depth() const = 0;
  virtual void setDepth(int depth) = 0;
  virtual bool useBook() const = 0;
  virtual void setUseBook(bool on) = 0;
  // A new game: what the search learnt from the last one goes; the settings stay.
  virtual void newGame() = 0;
};

}  // namespace corvane
