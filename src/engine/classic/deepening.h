// Iterative deepening over the fixed-depth search. Each depth is the complete
// fixed-depth search of that depth, so a finished depth gives exactly what that
// depth alone would give.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "board/board.h"
#include "board/types.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/search_clock.h"

namespace corvane {

// One finished depth.
struct DepthResult {
  int depth = 0;  // 0: the side to move has no legal move
  Move move;
  int score = 0;                         // the root score, from the side to move's point of view
  std::int64_t nodes = 0;                // nodes of this depth's search
  std::chrono::microseconds elapsed{0};  // time of this depth's search
  int mateIn = 0;  // > 0: the side to move mates in that many moves; < 0: it is mated
};

struct DeepeningPlan {
  int maxDepth = MaxSearchPly;
  std::int64_t nodeLimit = NoNodeLimit;  // over all depths together
  // Either may move while the search runs (a ponder search turning into a
  // timed one). No depth is started after softDeadline, nor one that is
  // predicted to end after hardDeadline.
  const std::atomic<SearchClock::time_point>* softDeadline = nullptr;
  const std::atomic<SearchClock::time_point>* hardDeadline = nullptr;
  bool stopAtMate = false;  // a found mate ends the deepening
};

// Searches depth 1, 2, ... up to plan.maxDepth for the side to move of root on
// the engine's board (board, set back to root before every depth). Depth 1
// always finishes; a deeper depth that stop or the node budget cuts short is
// discarded. Calls finished after every finished depth; returns the deepest
// one.
DepthResult deepen(FixedDepthSearch& engine, Board& board, const Board& root,
                   const DeepeningPlan& plan, const std::atomic<bool>& stop,
                   const std::function<void(const DepthResult&)>& finished);

}  // namespace corvane
