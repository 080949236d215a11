/*
 * Fills a search request from the stored depth and book switch, and reads the time and node count
 * only after the search has chosen.
 */
#include "game/fixed_depth_player.h"

#include <algorithm>

namespace corvane {

ComputerMove FixedDepthPlayer::play(Board& board) {
  FixedSearchRequest request;
  request.depth = depth_;
  request.useBook = useBook_;
  const Move move = search_.chooseMove(board, request);
  return {move, search_.timeUsed(), search_.nodeCount()};
}

void FixedDepthPlayer::setDepth(int depth) {
  depth_ = std::clamp(depth, MinDepthSetting, MaxDepthSetting);
}

}  // namespace corvane
