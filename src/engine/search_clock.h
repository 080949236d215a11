// The clock every search reads, and the time budget of a move on the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace corvane {

using SearchClock = std::chrono::steady_clock;

// Microseconds of SearchClock's epoch; NoDeadline when there is none.
constexpr std::int64_t NoDeadline = std::numeric_limits<std::int64_t>::max();
std::int64_t clockMicros(SearchClock::time_point t);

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
