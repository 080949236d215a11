/*
 * Takes the book's move when the book is on and has one, else searches the game's own board to the
 * set depth.
 */
#include "game/fixed_depth_player.h"

#include <algorithm>
#include <chrono>

#include "engine/search_clock.h"

namespace corvane {

ComputerMove FixedDepthPlayer::play(Board& board) {
  if (useBook_ && book_) {
    const auto start = SearchClock::now();
    const Move move = book_->legalMove(board);
    if (move) {
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(SearchClock::now() - start);
      return {move, static_cast<int>(took.count()), -1};
    }
  }
  FixedSearchRequest request;
  request.depth = depth_;
  const Move move = search_.chooseMove(board, request);
  // Both figures describe the search just run, so they are read after chooseMove.
  return {move, search_.timeUsed(), search_.nodeCount()};
}

void FixedDepthPlayer::setDepth(int depth) {
  // 0 becomes 1 and 20 becomes 14.
  depth_ = std::clamp(depth, MinDepthSetting, MaxDepthSetting);
}

}  // namespace corvane
