/*
 * Turns a remaining clock or a fixed move time into millisecond limits, with overhead held back
 * and negative input counted as zero.
 */
#include "engine/search_clock.h"

#include <algorithm>

namespace corvane {

std::int64_t clockMicros(SearchClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

TimeBudget clockBudget(std::int64_t timeLeftMs, std::int64_t incrementMs, int movesToGo) {
  const std::int64_t usable = std::max<std::int64_t>(timeLeftMs - MoveOverheadMs, 0);
  const std::int64_t moves = movesToGo > 0 ? movesToGo : AssumedMovesToGo;
  const std::int64_t increment = std::max<std::int64_t>(incrementMs, 0);
  TimeBudget budget;
  // With 60050 ms left and neither increment nor movesToGo, the share is 60000 / 30 = 2000, so
  // soft is 2000 and hard 6000; with movesToGo 1, half the clock caps both at 30000.
  budget.hardMs = std::min((usable / moves + increment) * HardShareFactor, usable / 2);
  budget.softMs = std::min(usable / moves + increment, budget.hardMs);
  return budget;
}

std::int64_t moveTimeStopMs(std::int64_t moveTimeMs) {
  const std::int64_t time = std::max<std::int64_t>(moveTimeMs, 0);
  return time - std::min(MoveOverheadMs, time / 2);
}

}  // namespace corvane
