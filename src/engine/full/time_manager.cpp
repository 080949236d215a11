#include "engine/full/time_manager.h"

#include <algorithm>

namespace corvane::full {

namespace {

// Moves still to play when the interface does not say.
constexpr int FullAssumedMovesToGo = 25;
// The most of the clock one move may take, and how far past its share.
constexpr int HardShareOfClockPercent = 75;
constexpr int FullHardShareFactor = 5;
constexpr int IncrementUsedPercent = 75;
// The soft share scales by BestShareBase - BestShareWeight x the best move's
// share of the nodes, within [BestShareMin, BestShareMax].
constexpr double BestShareBase = 1.6;
constexpr double BestShareWeight = 1.2;
constexpr double BestShareMin = 0.6;
constexpr double BestShareMax = 1.6;

}  // namespace

TimeBudget fullClockBudget(milliseconds timeLeft, milliseconds increment, int movesToGo,
                           milliseconds overhead) {
  constexpr milliseconds Least{1};
  const milliseconds usable = std::max(timeLeft - overhead, Least);
  const int moves =
      movesToGo > 0 ? std::min(movesToGo, 2 * FullAssumedMovesToGo) : FullAssumedMovesToGo;
  const milliseconds share =
      usable / moves + std::max(increment, milliseconds(0)) * IncrementUsedPercent / 100;
  TimeBudget budget;
  budget.hard = std::min(usable * HardShareOfClockPercent / 100, share * FullHardShareFactor);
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
      share = 1.25 - 0.08 * std::min(stableIterations_, 6);
      // The more of the search the best move took, the surer it is.
      const double bestShare = nodes > 0 ? static_cast<double>(bestNodes) / nodes : 0;
      share *= std::clamp(BestShareBase - BestShareWeight * bestShare, BestShareMin, BestShareMax);
      if (lastScore_ > -Infinite && score < lastScore_ - 40) {
        share *= 1.3;
      } else if (lastScore_ > -Infinite && score < lastScore_ - 15) {
        share *= 1.12;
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
