#include "engine/full/time_manager.h"

#include <algorithm>

#include "engine/full/parameters.h"

namespace corvane::full {

TimeBudget fullClockBudget(milliseconds timeLeft, milliseconds increment, int movesToGo,
                           milliseconds overhead) {
  constexpr milliseconds Least{1};
  // A reserve no share touches, so that an interface slower than the
  // overhead says still finds time on the clock, and a long game without an
  // increment still has moves to make at the least time each.
  const milliseconds usable = std::max(timeLeft - overhead - milliseconds(ClockReserve), Least);
  const int moves = movesToGo > 0 ? std::min(movesToGo, 2 * MovesToGoGuess) : MovesToGoGuess;
  const milliseconds share =
      usable / moves + std::max(increment, milliseconds(0)) * IncrementShare / 100;
  // HardClockShare of the usable clock only for the last move before the
  // clock fills again; otherwise a part of it (a half, a third before that).
  const milliseconds most =
      moves == 1 ? usable * HardClockShare / 100 : usable / std::min(moves, HardClockParts);
  TimeBudget budget;
  budget.hard = std::min(most, share * HardShareTimes);
  budget.soft = std::min(share, budget.hard);
  budget.soft = std::max(budget.soft, Least);
  budget.hard = std::max(budget.hard, Least);
  return budget;
}

bool TimeManager::stopAfterIteration(Move best, int score, std::int64_t bestNodes,
                                     std::int64_t nodes) {
  stableIterations_ = best == lastBest_ ? stableIterations_ + 1 : 0;
  bool stop = false;
  if (softDeadline_) {
    const SearchClock::time_point soft = softDeadline_->load(std::memory_order_relaxed);
    double share = 1.0;
    if (span_.count() > 0) {
      share =
          StabilityBase / 100.0 - StabilityStep / 100.0 * std::min(stableIterations_, StabilityCap);
      // The more of the search the best move took, the surer it is.
      const double bestShare = nodes > 0 ? static_cast<double>(bestNodes) / nodes : 0;
      share *= std::clamp(BestShareBase / 100.0 - BestShareWeight / 100.0 * bestShare,
                          BestShareMin / 100.0, BestShareMax / 100.0);
      if (lastScore_ > -Infinite && score < lastScore_ - ScoreDropLarge) {
        share *= ScoreDropLargeFactor / 100.0;
      } else if (lastScore_ > -Infinite && score < lastScore_ - ScoreDropSmall) {
        share *= ScoreDropSmallFactor / 100.0;
      }
    }
    const std::chrono::microseconds stretch(
        static_cast<std::int64_t>((share - 1.0) * static_cast<double>(span_.count())));
    stop = soft != NoDeadline && SearchClock::now() >= soft + stretch;
  }
  lastBest_ = best;
  lastScore_ = score;
  return stop;
}

}  // namespace corvane::full
