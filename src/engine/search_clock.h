// The clock every search reads, and the time budget of a move on the clock.
#pragma once

#include <atomic>
#include <chrono>

namespace corvane {

using SearchClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A deadline that was not set.
constexpr SearchClock::time_point NoDeadline = SearchClock::time_point::max();
// Deadlines are moved by one thread while the search reads them.
static_assert(std::atomic<SearchClock::time_point>::is_always_lock_free);

// A search's time on the clock, from its start.
struct TimeBudget {
  milliseconds soft{0};  // the move's share of the clock: no depth is started after it
  milliseconds hard{0};  // the search is stopped here
};

// Kept back from the clock for every move: the interface's and the pipes' delay.
constexpr milliseconds MoveOverhead{50};
// Moves still to play when the interface does not say (sudden death, increment).
constexpr int AssumedMovesToGo = 30;
// A move may take this many times its share, but never more than half the clock.
constexpr int HardShareFactor = 3;

// timeLeft and increment: the side to move's clock; movesToGo 0 when not given.
TimeBudget clockBudget(milliseconds timeLeft, milliseconds increment, int movesToGo);

// "movetime": the interface counts its pipes' delay in the time too, so the
// overhead is kept back, but never more than half the time.
milliseconds moveTimeStop(milliseconds moveTime, milliseconds overhead = MoveOverhead);

}  // namespace corvane
