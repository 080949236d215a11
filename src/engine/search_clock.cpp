/*
 * Splits the remaining clock into a soft and a hard time for one move, and shortens a fixed
 * movetime by the overhead.
 */
#include "engine/search_clock.h"

#include <algorithm>

namespace corvane {

TimeBudget clockBudget(milliseconds timeLeft, milliseconds increment, int movesToGo) {
  const milliseconds usable = std::max(timeLeft - MoveOverhead, milliseconds(0));
  const int moves = movesToGo > 0 ? movesToGo : AssumedMovesToGo;
  const milliseconds share = usable / moves + std::max(increment, milliseconds(0));
  TimeBudget budget;
  budget.hard = std::min(share * HardShareFactor, usable / 2);
  // With 10050 left and one move to go, the share is 10000 but hard is 5000, so soft drops to
  // 5000.
  budget.soft = std::min(share, budget.hard);
  return budget;
}

milliseconds moveTimeStop(milliseconds moveTime, milliseconds overhead) {
  const milliseconds time = std::max(moveTime, milliseconds(0));
  return time - std::min(overhead, time / 2);
}

}  // namespace corvane
