// Training the full evaluation's network (engine/full/nnue/network.h) in floating point:
// positions as their inputs, a forward pass and its gradient, Adam steps over
// mini-batches on several threads, and the rounding to the fixed-point
// weights the engine uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/full/nnue/network.h"
#include "engine/full/position.h"
#include "training/record.h"

namespace corvane::training {

// The network the trainer builds: the engine's (one input set, NetHidden
// wide), or a wider one whose own king's square picks one of several input
// sets, for trials before the engine runs such a network.
struct NetShape {
  int kingBuckets = 1;  // 1, 4, 8 or 32 (KingBucketChoices)
  int hidden = full::NetHidden;
  bool isEngines() const { return kingBuckets == 1 && hidden == full::NetHidden; }
  friend bool operator==(const NetShape&, const NetShape&) = default;
};
constexpr int KingBucketChoices[] = {1, 4, 8, 32};
constexpr int MaxTrainerHidden = 1024;
bool validShape(const NetShape& shape);

// The input set of a king on square (as its own view sees it, mirrored so
// that the king stands on files e to h), out of buckets.
constexpr int kingBucket(int square, int buckets) {
  const int rank = square >> 3, file = (square & 7) - 4;
  if (buckets == 32) return rank * 4 + file;
  if (buckets == 8) return rank == 0 ? file : rank == 1 ? 4 + file / 2 : rank < 4 ? 6 : 7;
  if (buckets == 4) return rank == 0 ? file / 2 : rank == 1 ? 2 : 3;
  return 0;
}

// A position as the network sees it: its pieces as white's-view inputs (the
// other view is derived), the side to move, and the target for that side.
struct NetSample {
  std::uint16_t inputs[32];
  std::uint8_t count = 0;
  std::uint8_t sideToMove = full::WhiteSide;
  std::uint8_t mirrored[2] = {};    // each view's, by its king
  std::uint8_t kingSquare[2] = {};  // each view's own king, as that view sees it (mirrored)
  std::uint8_t bucket = 0;
  float target = 0;  // expected score for the side to move, 0 to 1
};

// The sample of pos with the given target (the side to move's view); false
// when it has more than 32 pieces.
bool makeSample(const full::Position& pos, double target, NetSample& sample);

// The sample of a record: its target blends the game's result (weight lambda)
// with the logistic of the search's score cut to scoreLimit, both for the
// side to move. False when it has more than 32 pieces or lacks a king.
bool makeSample(const PositionRecord& record, double lambda, int scoreLimit, NetSample& sample);

// The input of the same piece seen from the other side (unmirrored).
constexpr int otherViewInput(int input) { return (input < 384 ? input + 384 : input - 384) ^ 56; }
// The sample's i-th input as view sees it.
inline int sampleInput(const NetSample& s, int i, int view) {
  const int white = s.inputs[i];
  return (view == full::WhiteSide ? white : otherViewInput(white)) ^ (s.mirrored[view] ? 7 : 0);
}

struct FloatNetwork {
  explicit FloatNetwork(NetShape shape = {});

  NetShape shape;
  std::vector<float> input;  // per king bucket, per input, per hidden unit
  std::vector<float> hiddenBias;
  // Per output bucket, the side to move's half first.
  std::vector<float> output;
  std::vector<float> outputBias;

  // Small random weights from seed.
  void randomise(std::uint64_t seed);
  // The output (in units of NetScale centipawns) for the sample's side to move.
  float forward(const NetSample& s) const;
  // The engine's weights: the hidden layer in fixed point (the engine's shape only).
  void quantise(full::NetworkWeights& out) const;
};

// The largest weight magnitude training keeps, so that the engine's 16-bit
// hidden sums of 32 inputs cannot overflow.
constexpr float NetWeightClip = 3.0f;

// Why the weights cannot be kept, or empty when they can: a weight that is not
// finite, or one beyond NetWeightClip, which the engine's fixed point relies on.
std::string weightsProblem(const FloatNetwork& net);

class NetTrainer {
 public:
  // weightDecay: the decoupled decay of AdamW, per unit of the step, on every
  // weight but the biases (0: plain Adam).
  NetTrainer(FloatNetwork& net, int threads, float weightDecay = 0);
  // One AdamW step over samples[order[begin, end)]; returns the batch's summed loss.
  double step(const std::vector<NetSample>& samples, const std::vector<std::uint32_t>& order,
              std::size_t begin, std::size_t end, float rate);
  // Mean squared error of sigmoid(output) against the targets.
  double loss(const std::vector<NetSample>& samples) const;
  // The gradient of the summed loss over the samples, in the network's layout
  // (for checks): input, hidden biases, output, output bias.
  std::vector<double> gradient(const std::vector<NetSample>& samples);

  // The optimiser's state (its moments, every weight in order, and its step
  // count), to be saved and restored with the weights.
  const std::vector<float>& firstMoments() const { return m_; }
  const std::vector<float>& secondMoments() const { return v_; }
  std::int64_t steps() const { return steps_; }
  // False when the moments do not fit this network.
  bool restore(std::vector<float> m, std::vector<float> v, std::int64_t steps);

 private:
  struct Gradients {
    std::vector<float> input, hiddenBias, output;
    std::vector<float> outputBias = std::vector<float>(full::NetOutputBuckets);
    double loss = 0;
  };
  void accumulate(const NetSample& s, Gradients& g) const;

  FloatNetwork& net_;
  int threads_;
  float weightDecay_;
  std::vector<Gradients> perThread_;
  std::vector<float> m_, v_;  // Adam's moments, every weight in order
  std::int64_t steps_ = 0;
};

}  // namespace corvane::training
