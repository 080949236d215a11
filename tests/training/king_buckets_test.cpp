// The trainer's wider network with king-bucketed inputs: each view reads the
// input set of its own king's square, the gradient matches the loss for every
// shape, and a colour-flipped position scores the same.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/fen_flip.h"
#include "support/gradient_check.h"
#include "training/trainer.h"

namespace corvane::training {
namespace {

// Kings on both wings and on several ranks, so that several sets are used.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/8/3k4/8/2P5/8/1K6/8 b - - 0 1",
};

std::vector<NetSample> samples(bool flipped) {
  std::vector<NetSample> out;
  for (std::size_t i = 0; i < std::size(kPositions); ++i) {
    const std::string fen = flipped ? testing::colourFlipped(kPositions[i]) : kPositions[i];
    full::Position pos;
    EXPECT_TRUE(pos.setFromFen(fen.c_str())) << fen;
    NetSample s;
    EXPECT_TRUE(makeSample(pos, 0.2 * static_cast<double>(i), s));
    out.push_back(s);
  }
  return out;
}

TEST(KingBuckets, EveryKingSquareHasItsBucket) {
  for (const int buckets : KingBucketChoices) {
    std::set<int> seen;
    for (int square = 0; square < 64; ++square) {
      if ((square & 7) < 4) continue;  // mirrored away
      const int b = kingBucket(square, buckets);
      ASSERT_GE(b, 0) << buckets;
      ASSERT_LT(b, buckets) << buckets;
      seen.insert(b);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(buckets));
  }
}

TEST(KingBuckets, GradientMatchesTheLossAndColoursScoreAlike) {
  const NetShape shapes[] = {{1, full::NetHidden}, {4, 96}, {8, 512}, {32, 64}};
  const std::vector<NetSample> batch = samples(false), twins = samples(true);
  for (const NetShape& shape : shapes) {
    FloatNetwork net(shape);
    net.randomise(5);
    for (std::size_t i = 0; i < batch.size(); ++i)
      EXPECT_NEAR(net.forward(batch[i]), net.forward(twins[i]), 1e-4) << shape.kingBuckets << i;
    NetTrainer trainer(net, 2);
    const std::vector<double> gradient = trainer.gradient(batch);
    ASSERT_EQ(gradient.size(),
              net.input.size() + net.hiddenBias.size() + net.output.size() + net.outputBias.size());
    const auto hidden = static_cast<std::size_t>(shape.hidden);
    // A piece of the first position in each view's own set: the white pawn on
    // e2 for white, as black sees it for black (its board turned).
    const NetSample& s = batch[0];
    // (In each row, a unit that learns from the batch, when one does.)
    const auto learning = [&](std::size_t row) {
      for (std::size_t j = 0; j < hidden; ++j)
        if (gradient[row + j] != 0) return row + j;
      return row;
    };
    std::vector<std::size_t> checked;
    for (int view = 0; view < 2; ++view) {
      const std::size_t set =
          static_cast<std::size_t>(kingBucket(s.kingSquare[view], shape.kingBuckets)) * 768;
      const int pawnE2 = full::netInput(view, s.mirrored[view], full::WhiteSide, Pawn, 12);
      checked.push_back(learning((set + static_cast<std::size_t>(pawnE2)) * hidden));
    }
    const std::size_t biases = net.input.size(), outputs = biases + hidden;
    const std::size_t full = outputs + static_cast<std::size_t>(s.bucket) * 2 * hidden;
    checked.insert(checked.end(), {learning(biases), learning(full), learning(full + hidden)});
    testing::expectGradientMatchesLoss(trainer, net, batch, gradient, checked,
                                       std::to_string(shape.kingBuckets));
    // The sets no king of the batch stands on learn nothing from it.
    std::set<int> used;
    for (const NetSample& b : batch)
      for (int view = 0; view < 2; ++view)
        used.insert(kingBucket(b.kingSquare[view], shape.kingBuckets));
    for (int set = 0; set < shape.kingBuckets; ++set) {
      if (used.count(set)) continue;
      double sum = 0;
      for (std::size_t k = set * 768 * hidden; k < (set + 1) * 768 * hidden; ++k)
        sum += std::abs(gradient[k]);
      EXPECT_EQ(sum, 0) << shape.kingBuckets << " set " << set;
    }
  }
}

}  // namespace
}  // namespace corvane::training
