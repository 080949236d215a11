// Iterative deepening over the fixed-depth search, and the time budget of a
// move on the clock. Each depth is the complete fixed-depth search of that
// depth, so a finished depth gives exactly what that depth alone would give.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

#include "board/board.h"
#include "board/types.h"
#include "engine/engine.h"

namespace corvane {

using SearchClock = std::chrono::steady_clock;

// Microseconds of SearchClock's epoch; NoDeadline when there is none.
constexpr std::int64_t NoDeadline = std::numeric_limits<std::int64_t>::max();
std::int64_t clockMicros(SearchClock::time_point t);

// One finished depth.
struct DepthResult {
  int depth = 0;  // 0: the side to move has no legal move
  Move move;
  int score = 0;            // the root score, from the side to move's point of view
  std::int64_t nodes = 0;   // nodes of this depth's search
  std::int64_t micros = 0;  // time of this depth's search
  int mateIn = 0;           // > 0: the side to move mates in that many moves; < 0: it is mated
};

struct DeepeningPlan {
  int maxDepth = MaxDepth;
  std::int64_t nodeLimit = NoNodeLimit;  // over all depths together
  // In clockMicros; either may move while the search runs (a ponder search
  // turning into a timed one). No depth is started after softDeadline, nor one
  // that is predicted to end after hardDeadline.
  const std::atomic<std::int64_t>* softDeadline = nullptr;
  const std::atomic<std::int64_t>* hardDeadline = nullptr;
  bool stopAtMate = false;  // a found mate ends the deepening
};

// Searches depth 1, 2, ... up to plan.maxDepth for the side to move of root on
// the engine's board (board, set back to root before every depth). Depth 1
// always finishes; a deeper depth that stop or the node budget cuts short is
// discarded. Calls finished after every finished depth; returns the deepest
// one. The book is not consulted. The engine's depth and book switch are put
// back afterwards.
DepthResult deepen(Engine& engine, Board& board, const Board& root, const DeepeningPlan& plan,
                   const std::atomic<bool>& stop,
                   const std::function<void(const DepthResult&)>& finished);

// A search's time on the clock, in milliseconds from its start.
struct TimeBudget {
  std::int64_t softMs = 0;  // the move's share of the clock: no depth is started after it
  std::int64_t hardMs = 0;  // the search is stopped here
};

// Kept back from the clock for every move: the interface's and the pipes' delay.
constexpr std::int64_t MoveOverheadMs = 50;
// Moves still to play when the interface does not say (sudden death, increment).
constexpr int AssumedMovesToGo = 30;
// A move may take this many times its share, but never more than half the clock.
constexpr int HardShareFactor = 3;

// timeLeftMs and incrementMs: the side to move's clock; movesToGo 0 when not given.
TimeBudget clockBudget(std::int64_t timeLeftMs, std::int64_t incrementMs, int movesToGo);

// "movetime": the interface counts its pipes' delay in the time too, so the
// same overhead is kept back, but never more than half the time.
std::int64_t moveTimeStopMs(std::int64_t moveTimeMs);

}  // namespace corvane
