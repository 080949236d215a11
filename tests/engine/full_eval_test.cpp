#include "engine/full_eval.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fen_flip.h"

namespace corvane::full {
namespace {

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1b1k2r/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PP2PPPP/R1BQKB1R b KQkq - 0 1",
    "8/5pk1/6p1/8/1R6/6P1/r4PK1/8 w - - 0 1",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1",
    "6k1/5p1p/6p1/8/8/1Q4P1/5PKP/3q4 b - - 0 1",
    "8/3k4/2p1b3/1p6/1P2N3/2P5/4K3/8 w - - 0 1",
    "4k3/8/8/3b4/8/8/3B4/4K3 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

TEST(FullEval, ColourFlippedPositionsScoreTheSameForTheSideToMove) {
  const FullEvaluator eval;
  for (const char* fen : kPositions) {
    Position pos, flipped;
    ASSERT_TRUE(pos.setFromFen(fen)) << fen;
    ASSERT_TRUE(flipped.setFromFen(testing::colourFlipped(fen).c_str()))
        << testing::colourFlipped(fen);
    EXPECT_EQ(eval.evaluate(pos), eval.evaluate(flipped)) << fen;
  }
}

// The tuner rebuilds scores from the trace: the counts times the weights,
// blended and scaled as the evaluation does, must give its score.
TEST(FullEval, TraceTimesWeightsIsTheScore) {
  const FullEvaluator eval;
  const WeightVector w = flatten(TunedWeights);
  for (const char* fen : kPositions) {
    Position pos;
    ASSERT_TRUE(pos.setFromFen(fen));
    EvalTrace trace;
    const int score = eval.evaluate(pos, trace);
    long mg = 0, eg = 0;
    for (int i = 0; i < WeightCount; ++i) {
      mg += static_cast<long>(trace.count[i]) * w[i].mg();
      eg += static_cast<long>(trace.count[i]) * w[i].eg();
    }
    const long white =
        (mg * trace.phase + eg * (MaxPhase - trace.phase) * trace.scale / FullScale) / MaxPhase;
    EXPECT_EQ(pos.sideToMove() == WhiteSide ? white : -white, score) << fen;
    EXPECT_EQ(eval.evaluate(pos), score) << fen;
  }
}

TEST(FullEval, MaterialAndDrawishEndings) {
  const FullEvaluator eval;
  Position pos;
  // An extra queen is worth far more than a pawn.
  ASSERT_TRUE(pos.setFromFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"));
  EXPECT_GT(eval.evaluate(pos), 700);
  // A lone extra minor piece cannot win.
  ASSERT_TRUE(pos.setFromFen("4k3/8/8/8/8/8/8/3NK3 w - - 0 1"));
  EXPECT_LT(std::abs(eval.evaluate(pos)), 60);
  // Opposite bishops with a pawn more: the endgame part scaled towards a draw
  // (the scale itself, as the totals of the two positions depend on the weights).
  Position same, opposite;
  ASSERT_TRUE(opposite.setFromFen("4k3/8/8/3b4/8/8/3BP3/4K3 w - - 0 1"));
  ASSERT_TRUE(same.setFromFen("4k3/8/8/4b3/8/8/3BP3/4K3 w - - 0 1"));
  EvalTrace oppositeTrace, sameTrace;
  eval.evaluate(opposite, oppositeTrace);
  eval.evaluate(same, sameTrace);
  EXPECT_LT(oppositeTrace.scale, sameTrace.scale);
}

}  // namespace
}  // namespace corvane::full
