#include "engine/full/nnue/network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "board/random.h"
#include "support/fen_flip.h"
#include "support/network_positions.h"
#include "training/trainer.h"

namespace corvane::full {
namespace {

using training::FloatNetwork;
using training::makeSample;
using training::NetSample;

constexpr auto& kPositions = testing::NetworkPositions;

// A network whose weights are random but within what training produces, so
// that every input and both halves matter.
std::unique_ptr<NetworkWeights> randomNetwork(FloatNetwork& net) {
  net.randomise(7);
  auto weights = std::make_unique<NetworkWeights>();
  net.quantise(*weights);
  return weights;
}

// The sums kept move by move (castling, en passant, promotions and
// captures among them) equal the sums computed afresh.
TEST(FullNetwork, UpdatedSumsEqualFreshOnes) {
  FloatNetwork floats;
  const auto weights = randomNetwork(floats);
  const Network net(*weights);
  SplitMix random(1);
  for (const char* fen : kPositions) {
    for (int game = 0; game < 20; ++game) {
      Position pos;
      ASSERT_TRUE(pos.setFromFen(fen));
      Accumulator acc;
      net.refresh(pos, acc);
      for (int ply = 0; ply < 60; ++ply) {
        MoveList list;
        pos.generateLegal(list);
        if (list.count == 0) break;
        const Move m = list.moves[random.below(list.count)];
        Position next;
        pos.play(m, next);
        Accumulator updated, fresh;
        net.update(pos, acc, next, updated);
        net.refresh(next, fresh);
        ASSERT_EQ(0, std::memcmp(&updated, &fresh, sizeof(Accumulator))) << fen << " ply " << ply;
        pos = next;
        acc = updated;
      }
    }
  }
}

// The engine's fixed-point evaluation follows the trainer's floating-point
// network, and a position scores the same for the side to move whichever
// colour it plays.
TEST(FullNetwork, FixedPointFollowsTheTrainedFloatsForEitherColour) {
  FloatNetwork floats;
  const auto weights = randomNetwork(floats);
  const Network net(*weights);
  for (const char* fen : kPositions) {
    Position pos, flipped;
    ASSERT_TRUE(pos.setFromFen(fen));
    ASSERT_TRUE(flipped.setFromFen(testing::colourFlipped(fen).c_str()));
    NetSample sample;
    ASSERT_TRUE(makeSample(pos, 0.5, sample));
    const double expected = floats.forward(sample) * NetScale;
    EXPECT_NEAR(net.evaluate(pos), expected, 0.01 * std::abs(expected) + 2) << fen;
    EXPECT_EQ(net.evaluate(pos), net.evaluate(flipped)) << fen;
  }
}

// However large the trained output, it never reads as a mate score.
TEST(FullNetwork, ScoresStayBelowMates) {
  auto weights = std::make_unique<NetworkWeights>();
  Position pos;
  ASSERT_TRUE(pos.setFromFen(kPositions[0]));
  for (const float bias : {1e6f, -1e6f}) {
    for (float& b : weights->outputBias) b = bias;
    const int score = Network(*weights).evaluate(pos);
    EXPECT_EQ(score, bias > 0 ? NetScoreLimit : -NetScoreLimit);
    EXPECT_FALSE(isMateScore(score));
  }
}

}  // namespace
}  // namespace corvane::full
