/*
 * Checks the thread count clearTeamFor gives for a number of bytes, then that a depth-1 search and
 * a reset leave the process with as many threads as before. The second test takes the count from
 * /proc and skips itself where that cannot be read or OMP_NUM_THREADS is set.
 */
#include "engine/classic/clearteam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "board/board.h"
#include "engine/classic/fixed_depth_search.h"

namespace corvane {
namespace {

TEST(ClearTeam, OneThreadForSmallWorkUnlessTheUserAsksForATeam) {
  constexpr std::size_t History = HistorySize * sizeof(std::int32_t);
  struct Case {
    std::size_t bytes;
    bool requested;
    int runtimeThreads;
    int team;
  };
  // Three workers' worth of bytes gets 3 of 15 runtime threads, and a hundred workers' worth is
  // capped at 15. A runtime count of 0 still gives a team of 1.
  const Case cases[] = {
      {History, false, 15, 1},
      {History, false, 1, 1},
      {History, true, 15, 15},
      {History, true, 3, 3},
      {History, true, 0, 1},
      {0, false, 15, 1},
      {3 * MinClearBytesPerWorker, false, 15, 3},
      {100 * MinClearBytesPerWorker, false, 15, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clearTeamFor(c.bytes, c.requested, c.runtimeThreads), c.team)
        << c.bytes << " bytes, requested " << c.requested << ", runtime " << c.runtimeThreads;
  }
}

int threadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  // rfind from position 0 matches only at the start of a line; stoi skips the blanks after the
  // label.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// A search and a new game must leave no runtime workers behind to spin or sleep.
TEST(ClearTeam, SearchStartsNoThreads) {
  if (std::getenv("OMP_NUM_THREADS") != nullptr) GTEST_SKIP() << "the user chose a team";
  const int before = threadsOfThisProcess();
  if (before < 0) GTEST_SKIP() << "no /proc";
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  FixedDepthSearch engine;
  ASSERT_NE(engine.chooseMove(board, {.depth = 1}), Move());
  engine.reset();
  EXPECT_EQ(threadsOfThisProcess(), before);
}

}  // namespace
}  // namespace corvane
