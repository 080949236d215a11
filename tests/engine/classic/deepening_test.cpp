/*
 * Runs iterative deepening through deepenAll and holds each finished depth against a separate
 * reference search of that depth. Further tests cut the work short with a stop flag or a node
 * budget, follow mate counts and positions without a legal move, and check the arithmetic that
 * turns clock and move times into limits. The flag and node tests rest on the first: an unfinished
 * depth must leave no trace in the results.
 */
#include "engine/classic/deepening.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/classic/reference_search.h"
#include "notation/coordinate.h"
#include "support/positions.h"

namespace corvane {
namespace {

#ifdef CORVANE_SANITIZED
// Must stay at 4 or more: the mate in two below is first seen at depth 4, and a lower limit would
// compare nothing but zeros there.
constexpr int Deepest = 4;
#else
constexpr int Deepest = 5;
#endif

using testing::boardFrom;

// Returns what the callback reported, one entry per finished depth; the value deepen itself
// returns goes to last, which may be null. Board and engine are new on each call, so no history
// carries over between runs.
std::vector<DepthResult> deepenAll(const Board& root, const DeepeningPlan& plan,
                                   const std::atomic<bool>& stop, DepthResult* last = nullptr) {
  Board board;
  FixedDepthSearch engine;
  std::vector<DepthResult> finished;
  const DepthResult result =
      deepen(engine, board, root, plan, stop, [&](const DepthResult& d) { finished.push_back(d); });
  if (last != nullptr) *last = result;
  return finished;
}

TEST(Deepening, EveryFinishedDepthIsTheFixedDepthSearchOfThatDepth) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r1b1k2r/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PP2PPPP/R1BQKB1R b KQkq -",
      "8/1P4k1/8/8/8/8/5Kp1/8 w - -",
  };
  const std::atomic<bool> stop{false};
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    DeepeningPlan plan;
    plan.maxDepth = Deepest;
    DepthResult last;
    const std::vector<DepthResult> finished = deepenAll(boardFrom(fen), plan, stop, &last);
    ASSERT_EQ(finished.size(), static_cast<std::size_t>(Deepest));
    for (const DepthResult& d : finished) {
      // Board and reference are rebuilt for each depth, so a match on nodes shows that d.nodes
      // counts that depth alone, not a running total.
      Board referenceBoard = boardFrom(fen);
      testing::ReferenceSearch reference(referenceBoard);
      const int score = reference.run(referenceBoard.sideToMove, d.depth);
      EXPECT_EQ(coordinateText(d.move), coordinateText(reference.best)) << "depth " << d.depth;
      EXPECT_EQ(d.score, score) << "depth " << d.depth;
      EXPECT_EQ(d.nodes, reference.nodes) << "depth " << d.depth;
    }
    EXPECT_EQ(last.depth, Deepest);
    EXPECT_EQ(last.move, finished.back().move);
  }
}

TEST(Deepening, StopAndTheNodeBudgetDiscardTheDepthTheyCut) {
  const Board root = boardFrom("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const std::atomic<bool> running{false};
  DeepeningPlan full;
  full.maxDepth = 5;
  const std::vector<DepthResult> all = deepenAll(root, full, running);
  ASSERT_EQ(all.size(), 5u);

  // A raised flag still lets depth 1 finish, so there is always a move.
  const std::atomic<bool> stopped{true};
  DepthResult last;
  EXPECT_EQ(deepenAll(root, full, stopped, &last).size(), 1u);
  EXPECT_EQ(last.move, all[0].move);

  // A budget that ends inside depth 4 keeps depths 1 to 3, and is the same every time.
  DeepeningPlan budget = full;
  // The limit covers all depths together while each result holds its own nodes, hence the sum.
  // Half of depth 4's nodes runs out inside that depth.
  budget.nodeLimit = all[0].nodes + all[1].nodes + all[2].nodes + all[3].nodes / 2;
  for (int run = 0; run < 2; ++run) {
    const std::vector<DepthResult> cut = deepenAll(root, budget, running, &last);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(last.depth, 3);
    EXPECT_EQ(last.move, all[2].move);
    EXPECT_EQ(last.nodes, all[2].nodes);
  }
}

TEST(Deepening, EngineLimitsStopTheSearchAndLeaveTheNextOneWhole) {
  Board board = boardFrom("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -");
  const Board root = board;
  FixedDepthSearch engine;
  engine.chooseMove(board, {.depth = 5, .nodeLimit = 10000});
  EXPECT_TRUE(engine.stopped());
  // The cut is found within one poll interval plus one node's leaves.
  EXPECT_LT(engine.nodeCount(), 10000 + 2 * LimitPollInterval);

  board = root;
  // The same engine searches again, so a stop flag, node count or history left over from the cut
  // search would show up as a difference from the reference.
  const Move m = engine.chooseMove(board, {.depth = 5});
  EXPECT_FALSE(engine.stopped());
  Board referenceBoard = root;
  testing::ReferenceSearch reference(referenceBoard);
  EXPECT_EQ(engine.rootScore(), reference.run(White, 5));
  EXPECT_EQ(m, reference.best);
  EXPECT_EQ(engine.nodeCount(), reference.nodes);
}

TEST(Deepening, MatesAreCountedInMovesFromTheDepthThatFirstSeesThem) {
  struct Case {
    const char* name;
    const char* fen;
    int mateIn;  // at every depth from the first that sees it
    int firstDepth;
  };
  // A mate is seen at a node that still has depth left to look for replies. Mate in one needs
  // depth 2, the move and then the node without replies; being mated in one needs 3, and mate in
  // two needs 4.
  const Case cases[] = {
      {"mate in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, 2},
      {"mated in one", "k7/8/1K6/8/8/8/8/7R b - -", -1, 3},
      {"mate in two", "k7/8/2K5/8/8/8/8/7R w - -", 2, 4},
  };
  const std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeepeningPlan plan;
    plan.maxDepth = Deepest;
    for (const DepthResult& d : deepenAll(boardFrom(c.fen), plan, stop))
      EXPECT_EQ(d.mateIn, d.depth >= c.firstDepth ? c.mateIn : 0) << "depth " << d.depth;
  }
  // With stopAtMate the first depth that sees the mate is the last one searched.
  DeepeningPlan plan;
  plan.stopAtMate = true;
  DepthResult last;
  // Two results, because depth 1 scores the position after a1a8 as a leaf and does not look for
  // replies.
  EXPECT_EQ(deepenAll(boardFrom("6k1/5ppp/8/8/8/8/8/R5K1 w - -"), plan, stop, &last).size(), 2u);
  EXPECT_EQ(coordinateText(last.move), "a1a8");
}

TEST(Deepening, NoLegalMoveGivesDepthZeroWithTheMateOrStalemateScore) {
  const std::atomic<bool> stop{false};
  DepthResult last;
  EXPECT_TRUE(deepenAll(boardFrom("7k/6Q1/6K1/8/8/8/8/8 b - -"), {}, stop, &last).empty());
  EXPECT_EQ(last.depth, 0);
  EXPECT_EQ(last.score, MatedScore);
  EXPECT_TRUE(deepenAll(boardFrom("7k/5Q2/6K1/8/8/8/8/8 b - -"), {}, stop, &last).empty());
  EXPECT_EQ(last.depth, 0);
  EXPECT_EQ(last.score, StalemateScore);
}

TEST(Deepening, ClockBudgetSharesTheClockAndNeverTakesHalfOfIt) {
  struct Case {
    std::int64_t time, increment;
    int movesToGo;
    std::int64_t soft, hard;
  };
  // The rows keep 50 back first: 120050 leaves 120000, and a thirtieth is 4000. With ten moves to
  // go, 60000 / 10 = 6000. From 2050, 2000 / 30 + 1000 is more than half of 2000, so both limits
  // become 1000.
  const Case cases[] = {
      {120050, 0, 0, 4000, 12000},     // sudden death: a thirtieth, at most three times that
      {120050, 1000, 0, 5000, 15000},  // the increment comes back after the move
      {60050, 0, 10, 6000, 18000},     // moves to go divide what is left
      {10050, 0, 1, 5000, 5000},       // the last move of a period: still half at most
      {2050, 1000, 0, 1000, 1000},     // a large increment on a short clock
      {30, 0, 0, 0, 0},                // less than the overhead: depth 1 only
      {-500, 0, 0, 0, 0},              // a flag already fallen
  };
  for (const Case& c : cases) {
    const TimeBudget b = clockBudget(milliseconds(c.time), milliseconds(c.increment), c.movesToGo);
    EXPECT_EQ(b.soft.count(), c.soft) << c.time << " " << c.increment << " " << c.movesToGo;
    EXPECT_EQ(b.hard.count(), c.hard) << c.time << " " << c.increment << " " << c.movesToGo;
  }
}

TEST(Deepening, MoveTimeKeepsTheOverheadBackButNeverHalfOfIt) {
  // 1000 loses the full 50. For 60 that would leave 10, so half is kept, 30. Half of 1 rounds down
  // to 0, so nothing is held back.
  const std::int64_t cases[][2] = {{1000, 950}, {100, 50}, {60, 30}, {1, 1}, {0, 0}};
  for (const auto& [moveTime, stop] : cases)
    EXPECT_EQ(moveTimeStop(milliseconds(moveTime)).count(), stop) << moveTime;
}

}  // namespace
}  // namespace corvane
