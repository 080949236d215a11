#include "engine/full/time_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace corvane::full {
namespace {

using std::chrono::milliseconds;

TEST(FullTimeManager, BudgetSharesTheClock) {
  struct Case {
    int timeLeft, increment, movesToGo, overhead;
    int soft, hard;
  };
  const Case cases[] = {
      // The clock less the overhead and a 200 ms reserve is shared.
      {60000, 0, 0, 50, 2390, 11950},   // sudden death: a 25th, at most five shares
      {1000, 100, 0, 50, 105, 187},     // three quarters of the increment on top, a quarter at most
      {10000, 0, 2, 50, 4875, 4875},    // two moves to go: at most half the clock
      {3000, 0, 1, 50, 2062, 2062},     // the last move of a control: three quarters
      {60000, 0, 100, 50, 1195, 5975},  // more moves to go than 50 count as 50
      {150, 0, 0, 50, 1, 1},            // within the reserve: a millisecond, never none
      {30, 0, 0, 50, 1, 1},             // less than the overhead: a millisecond too
      {740, 100, 0, 50, 94, 122},       // 10+0.1 near its end: a sixth of the clock at most
      {1000, 2000, 0, 50, 187, 187},    // an increment above the base: still a quarter at most
      {-30, 0, 0, 50, 1, 1},            // a fallen flag
  };
  for (const Case& c : cases) {
    const TimeBudget b = fullClockBudget(milliseconds(c.timeLeft), milliseconds(c.increment),
                                         c.movesToGo, milliseconds(c.overhead));
    EXPECT_EQ(b.soft.count(), c.soft) << c.timeLeft << "+" << c.increment << " " << c.movesToGo;
    EXPECT_EQ(b.hard.count(), c.hard) << c.timeLeft << "+" << c.increment << " " << c.movesToGo;
  }
}

// The soft deadline an hour from "now" moved by offset hours; the share is an
// hour long, so the clock's own progress during the test never matters.
struct SoftClock {
  explicit SoftClock(double offsetHours)
      : deadline(SearchClock::now() +
                 std::chrono::duration_cast<SearchClock::duration>(
                     std::chrono::duration<double, std::ratio<3600>>(offsetHours))) {}
  std::atomic<SearchClock::time_point> deadline;
};
constexpr std::chrono::microseconds Hour = std::chrono::hours(1);

TEST(FullTimeManager, SoftDeadlineMovesWithTheSearchsDoubts) {
  const Move a = Move::make(12, 28), b = Move::make(11, 27);
  {
    // No share to move by: the deadline as it is.
    SoftClock passed(-0.01), ahead(0.01);
    EXPECT_TRUE(TimeManager(&passed.deadline, {}).stopAfterIteration(a, 0, 100, 100));
    EXPECT_FALSE(TimeManager(&ahead.deadline, {}).stopAfterIteration(a, 0, 100, 100));
  }
  {
    // The same move with every node: the share shrinks by 0.08 x 0.6 per stable
    // iteration down to 0.77 x 0.6 = 0.46, so after six a deadline half a share
    // away has come.
    SoftClock soon(0.5);
    TimeManager time(&soon.deadline, Hour);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(time.stopAfterIteration(a, 0, 100, 100)) << i;
    EXPECT_TRUE(time.stopAfterIteration(a, 0, 100, 100));
  }
  {
    // A new best move with few of the nodes and a score 50 down: 2.6 shares
    // (1.25 x 1.6 x 1.3), so a deadline passed by one share is still ahead.
    SoftClock passed(-1.0);
    TimeManager time(&passed.deadline, Hour);
    EXPECT_TRUE(time.stopAfterIteration(a, 0, 0, 100));  // the first: 1.25 x 1.6 = 2 shares
    TimeManager doubting(&passed.deadline, Hour);
    doubting.stopAfterIteration(a, 0, 0, 100);
    EXPECT_FALSE(doubting.stopAfterIteration(b, -50, 0, 100));
    EXPECT_TRUE(doubting.stopAfterIteration(b, -50, 0, 100));  // a stable score again
  }
  {
    // No soft deadline: only the hard one ends the search.
    SoftClock none(0);
    none.deadline = NoDeadline;
    TimeManager time(&none.deadline, Hour);
    EXPECT_FALSE(time.stopAfterIteration(a, 0, 100, 100));
    EXPECT_FALSE(TimeManager(nullptr, Hour).stopAfterIteration(a, 0, 100, 100));
  }
}

}  // namespace
}  // namespace corvane::full
