// The trainer on the engine's own network: its gradient is the loss's, and its
// steps lower the loss on what it trains on.
#include "training/trainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/full/nnue/network.h"
#include "engine/full/position.h"
#include "support/gradient_check.h"
#include "support/network_positions.h"

namespace corvane::training {
namespace {

constexpr auto& kPositions = testing::NetworkPositions;

// The gradient matches the change of the loss when one weight of each layer
// moves, and the trainer's steps lower the loss.
TEST(NetTrainer, GradientMatchesTheLossAndStepsLowerIt) {
  std::vector<NetSample> samples;
  for (int i = 0; i < 5; ++i) {
    full::Position pos;
    ASSERT_TRUE(pos.setFromFen(kPositions[i]));
    NetSample s;
    ASSERT_TRUE(makeSample(pos, 0.2 * i, s));
    samples.push_back(s);
  }
  FloatNetwork net;
  net.randomise(3);
  NetTrainer trainer(net, 2);
  const std::vector<double> gradient = trainer.gradient(samples);
  const std::size_t hidden = net.input.size(), outputs = hidden + net.hiddenBias.size();
  // A white pawn's input and a black king's, a hidden bias, output weights
  // of both halves in the bucket of full boards.
  const std::size_t pawnE2 =
      static_cast<std::size_t>(full::netInput(full::WhiteSide, false, full::WhiteSide, Pawn, 12));
  const std::size_t kingE8 =
      static_cast<std::size_t>(full::netInput(full::WhiteSide, false, full::BlackSide, King, 60));
  const std::size_t fullBoards =
      outputs + static_cast<std::size_t>(full::netBucket(32)) * 2 * full::NetHidden;
  testing::expectGradientMatchesLoss(
      trainer, net, samples, gradient,
      {pawnE2 * full::NetHidden + 5, kingE8 * full::NetHidden + 9, hidden + 3, fullBoards + 1,
       fullBoards + full::NetHidden + 2});
  std::vector<std::uint32_t> order = {0, 1, 2, 3, 4};
  const double before = trainer.loss(samples);
  for (int i = 0; i < 50; ++i) trainer.step(samples, order, 0, order.size(), 0.01f);
  EXPECT_LT(trainer.loss(samples), before / 2);
}

}  // namespace
}  // namespace corvane::training
