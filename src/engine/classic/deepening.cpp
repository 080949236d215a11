#include "engine/classic/deepening.h"

#include <algorithm>

namespace corvane {

namespace {

// The next depth's time is guessed from the larger of the last two growths
// (odd and even depths grow differently); growths outside these bounds are
// taken as the noise of very short searches.
constexpr std::int64_t MinGrowth = 2;
constexpr std::int64_t MaxGrowth = 10;
constexpr std::int64_t DefaultGrowth = 5;

constexpr int FirstDepth = 1;

bool passed(const std::atomic<SearchClock::time_point>* deadline, SearchClock::time_point when) {
  return deadline != nullptr && when > deadline->load(std::memory_order_relaxed);
}

// Whole moves to the mate a fixed-depth search of depth d first sees: it sees a
// mate in k from depth 2k, and being mated in k from depth 2k + 1.
int mateMovesAt(int depth, int score) {
  if (score == -MatedScore) return depth / 2;
  if (score == MatedScore) return -((depth - 1) / 2);
  return 0;
}

}  // namespace

DepthResult deepen(FixedDepthSearch& engine, Board& board, const Board& root,
                   const DeepeningPlan& plan, const std::atomic<bool>& stop,
                   const std::function<void(const DepthResult&)>& finished) {
  const int side = root.sideToMove;
  DepthResult best;
  board = root;
  {
    Board scratch = root;
    MoveList legal;
    if (side == White || side == Black) scratch.legalMoves(side, legal);
    if (legal.count == 0) {
      best.score = (side == White || side == Black) && scratch.inCheck(side) ? MatedScore : 0;
      return best;
    }
  }
  std::int64_t used = 0;
  std::int64_t growth = DefaultGrowth;
  std::int64_t lastGrowth = 0;
  int mateDepth = 0;  // the first depth of the current run of mate scores
  const int deepest = std::clamp(plan.maxDepth, FirstDepth, MaxSearchPly);
  for (int depth = FirstDepth; depth <= deepest; ++depth) {
    board = root;
    FixedSearchRequest request;
    request.depth = depth;
    // Depth 1 takes well under a millisecond and always leaves a move to play.
    if (depth != FirstDepth) {
      request.stop = &stop;
      request.nodeLimit = plan.nodeLimit == NoNodeLimit ? NoNodeLimit : plan.nodeLimit - used;
    }
    const SearchClock::time_point started = SearchClock::now();
    const Move move = engine.chooseMove(board, request);
    const SearchClock::time_point ended = SearchClock::now();
    if (engine.stopped() || move.isNone()) break;
    DepthResult result;
    result.depth = depth;
    result.move = move;
    result.score = engine.rootScore();
    result.nodes = engine.nodeCount();
    result.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(ended - started);
    const bool mate = result.score == MatedScore || result.score == -MatedScore;
    if (!mate || best.score != result.score) mateDepth = depth;
    result.mateIn = mate ? mateMovesAt(mateDepth, result.score) : 0;
    used += result.nodes;
    if (best.depth > 0 && best.elapsed.count() > 0) {
      const std::int64_t now = std::clamp(result.elapsed / best.elapsed, MinGrowth, MaxGrowth);
      growth = std::max(now, lastGrowth);
      lastGrowth = now;
    }
    best = result;
    finished(best);
    if (mate && plan.stopAtMate) break;
    if (stop.load(std::memory_order_relaxed) || used >= plan.nodeLimit) break;
    if (passed(plan.softDeadline, ended) ||
        passed(plan.hardDeadline, ended + best.elapsed * growth))
      break;
  }
  board = root;
  return best;
}

}  // namespace corvane
