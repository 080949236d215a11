// The full search's time: a move's budget on the clock, and the rule that
// moves the soft deadline after each finished iteration (earlier while the
// best move stays and takes most of the nodes, later while it changes or the
// score falls).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/full/position.h"
#include "engine/full/score.h"
#include "engine/search_clock.h"

namespace corvane::full {

// The full search's share of a clock, overhead kept back for the interface
// and the pipes.
TimeBudget fullClockBudget(milliseconds timeLeft, milliseconds increment, int movesToGo,
                           milliseconds overhead);

class TimeManager {
 public:
  // softDeadline may be null (no soft limit); span: the length of the move's
  // share, 0 to keep the deadline as it is.
  TimeManager(const std::atomic<SearchClock::time_point>* softDeadline,
              std::chrono::microseconds span)
      : softDeadline_(softDeadline), span_(span) {}

  // After a finished iteration whose best move took bestNodes of the
  // search's nodes: true when no new iteration should start.
  bool stopAfterIteration(Move best, int score, std::int64_t bestNodes, std::int64_t nodes);

 private:
  const std::atomic<SearchClock::time_point>* softDeadline_;
  std::chrono::microseconds span_;
  Move lastBest_;
  int stableIterations_ = 0;
  int lastScore_ = -Infinite;
};

}  // namespace corvane::full
