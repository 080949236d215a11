/*
 * Holds the float network's arithmetic: building samples, the forward pass, the gradients worked
 * out by hand, and the Adam step. A position or record becomes a sample with its pieces as input
 * numbers, a king square per view and a target between 0 and 1. The trainer lets each thread add
 * up gradients in a buffer of its own, then merges the buffers weight by weight while updating,
 * and leaves them at zero for the next batch. Input, hidden bias, output and output bias always
 * follow one another in that order in the moments and in the gradient list.
 */
#include "training/trainer.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/random.h"

namespace corvane::training {

namespace {

// The decay of the two running means and the term that keeps the division finite.
constexpr double AdamBeta1 = 0.9;
constexpr double AdamBeta2 = 0.999;
constexpr double AdamEpsilon = 1e-8;

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The first input of view's set, by its king.
int inputSet(const FloatNetwork& net, const NetSample& s, int view) {
  // The input weights hold one full set of inputs per king bucket, one set after the other; this
  // is the offset of the set in use.
  return kingBucket(s.kingSquare[view], net.shape.kingBuckets) * full::NetInputs;
}

// The hidden sums of both views: [0] the side to move's.
void hiddenSums(const FloatNetwork& net, const NetSample& s, float* sums) {
  // Both views use the same weights and biases and differ only in their inputs. The side to move
  // comes first, so the output weights tell own from other and not white from black. sums needs
  // room for twice the hidden size.
  const int hidden = net.shape.hidden;
  float* own = sums;
  float* other = sums + hidden;
  std::copy(net.hiddenBias.begin(), net.hiddenBias.end(), own);
  std::copy(net.hiddenBias.begin(), net.hiddenBias.end(), other);
  const int mySet = inputSet(net, s, s.sideToMove), theirSet = inputSet(net, s, s.sideToMove ^ 1);
  for (int i = 0; i < s.count; ++i) {
    // The sample keeps one number per piece; sampleInput gives it as the view sees it.
    const int mine = mySet + sampleInput(s, i, s.sideToMove);
    const int theirs = theirSet + sampleInput(s, i, s.sideToMove ^ 1);
    const float* a = &net.input[static_cast<std::size_t>(mine) * hidden];
    const float* b = &net.input[static_cast<std::size_t>(theirs) * hidden];
    for (int j = 0; j < hidden; ++j) {
      own[j] += a[j];
      other[j] += b[j];
    }
  }
}

float activation(float x) {
  // The square of the sum cut to 0..1: 0.5 gives 0.25, and anything above 1 gives 1. accumulate()
  // has the matching slope and must change with it.
  const float c = std::clamp(x, 0.0f, 1.0f);
  return c * c;
}

// The output from the hidden sums, through the sample's bucket of weights.
float outputOf(const FloatNetwork& net, const float* sums, int bucket) {
  // Each bucket has its own row of weights, one for each hidden unit of both views.
  const int width = 2 * net.shape.hidden;
  const float* w = &net.output[static_cast<std::size_t>(bucket) * width];
  float out = net.outputBias[static_cast<std::size_t>(bucket)];
  for (int j = 0; j < width; ++j) out += w[j] * activation(sums[j]);
  return out;
}

// Black's view flips the ranks (^ 56) and a mirrored view also flips the files (^ 7). A black king
// on g8 (62) becomes g1 (6), and b1 (1) if mirrored.
void setKing(NetSample& sample, int view, int square) {
  const bool mirrored = full::netMirrored(square);
  sample.mirrored[view] = mirrored;
  sample.kingSquare[view] = static_cast<std::uint8_t>(
      (view == full::WhiteSide ? square : square ^ 56) ^ (mirrored ? 7 : 0));
}

}  // namespace

// The upper bound matters for memory: forward() and accumulate() keep their sums in arrays of
// fixed size on the stack.
bool validShape(const NetShape& shape) {
  return std::find(std::begin(KingBucketChoices), std::end(KingBucketChoices), shape.kingBuckets) !=
             std::end(KingBucketChoices) &&
         shape.hidden >= 1 && shape.hidden <= MaxTrainerHidden;
}

// All weights start at zero until randomise() or a loaded file fills them.
FloatNetwork::FloatNetwork(NetShape s)
    : shape(s),
      input(static_cast<std::size_t>(s.kingBuckets) * full::NetInputs * s.hidden),
      hiddenBias(static_cast<std::size_t>(s.hidden)),
      output(static_cast<std::size_t>(full::NetOutputBuckets) * 2 * s.hidden),
      outputBias(full::NetOutputBuckets) {}

// Takes the target as given. False when there are more pieces than a sample can hold.
bool makeSample(const full::Position& pos, double target, NetSample& sample) {
  sample = NetSample();
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = Pawn; type <= King; ++type) {
      for (full::Bitboard b = pos.pieces(colour, type); b;) {
        const int s = full::popLowest(b);
        if (sample.count >= 32) return false;
        // Stored as white sees it and unmirrored. The views' own mirroring is kept apart, in
        // setKing's fields.
        sample.inputs[sample.count++] =
            static_cast<std::uint16_t>(full::netInput(full::WhiteSide, false, colour, type, s));
      }
    }
  }
  sample.sideToMove = static_cast<std::uint8_t>(pos.sideToMove());
  for (int view = 0; view < 2; ++view) setKing(sample, view, pos.kingSquare(view));
  sample.bucket = static_cast<std::uint8_t>(full::netBucket(sample.count));
  sample.target = static_cast<float>(target);
  return true;
}

// Works straight from the record's board, with no position built. The pieces are sorted by code
// first, so the inputs come in the same order as from a position; the order affects how the float
// sums round. False when there are over 32 pieces or a side has not exactly one king.
bool makeSample(const PositionRecord& record, double lambda, int scoreLimit, NetSample& sample) {
  sample = NetSample();
  // In the order of the position's own: colour, type, square.
  std::uint8_t squares[16][32];
  int counts[16] = {};
  int total = 0;
  for (int s = 0; s < 64; ++s) {
    const int code = record.board[s];
    if (code == 0) continue;
    // Checked before the store: with at most 32 pieces in all, no row of squares can overflow.
    if (++total > 32) return false;
    squares[code & 15][counts[code & 15]++] = static_cast<std::uint8_t>(s);
  }
  const int kings[2] = {full::makePiece(full::WhiteSide, King),
                        full::makePiece(full::BlackSide, King)};
  // Both views need a king square, read from the first entry of each king's list further down.
  if (counts[kings[0]] != 1 || counts[kings[1]] != 1) return false;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = Pawn; type <= King; ++type) {
      const int code = full::makePiece(colour, type);
      for (int i = 0; i < counts[code]; ++i)
        sample.inputs[sample.count++] = static_cast<std::uint16_t>(
            full::netInput(full::WhiteSide, false, colour, type, squares[code][i]));
    }
  sample.sideToMove = record.side;
  for (int view = 0; view < 2; ++view) setKing(sample, view, squares[kings[view]][0]);
  sample.bucket = static_cast<std::uint8_t>(full::netBucket(sample.count));
  const bool white = record.side == full::WhiteSide;
  // The record has white's view, the target the side to move's, so result and score are both
  // turned for black.
  const double result = white ? record.whiteResult() : 1 - record.whiteResult();
  const double score =
      std::clamp<int>(white ? record.score : -record.score, -scoreLimit, scoreLimit);
  // Mixes the result with the score, which a sigmoid turns into an expected result. With lambda
  // 0.3, a won game and a score of 0 give 0.3 * 1 + 0.7 * 0.5 = 0.65.
  sample.target =
      static_cast<float>(lambda * result + (1 - lambda) / (1 + std::exp(-score / full::NetScale)));
  return true;
}

// Names the first weight that is not finite or too large; an empty text means that there is none.
// The bounds are those that step() clips to, so weights fresh from a step are within them.
std::string weightsProblem(const FloatNetwork& net) {
  struct Layer {
    const char* name;
    const std::vector<float>& weights;
    float bound;
  };
  // The output bias has no range to keep and is checked only for being finite.
  const Layer layers[] = {{"input", net.input, NetWeightClip},
                          {"hidden bias", net.hiddenBias, NetWeightClip},
                          {"output", net.output, NetWeightClip},
                          {"output bias", net.outputBias, std::numeric_limits<float>::max()}};
  for (const Layer& layer : layers)
    for (std::size_t i = 0; i < layer.weights.size(); ++i) {
      const float w = layer.weights[i];
      // Has to come before the comparison, which is false for NaN and would let it through.
      if (!std::isfinite(w))
        return std::string(layer.name) + " weight " + std::to_string(i) + " is not finite";
      if (std::abs(w) > layer.bound)
        return std::string(layer.name) + " weight " + std::to_string(i) + " (" + std::to_string(w) +
               ") is beyond the quantisation's range";
    }
  return "";
}

// The same seed and shape give the same weights, as they are drawn in a fixed order from one
// generator.
void FloatNetwork::randomise(std::uint64_t seed) {
  SplitMix random(seed);
  auto uniform = [&](float limit) {
    return static_cast<float>((2 * random.fraction() - 1) * limit);
  };
  // Scaled for up to 32 pieces: that many weights of this size add up to a sum of moderate spread.
  for (float& w : input) w = uniform(1.0f / std::sqrt(32.0f));
  // From 0 to 0.2, so that many hidden sums start between 0 and 1, where the activation has a
  // slope.
  for (float& w : hiddenBias) w = uniform(0.1f) + 0.1f;
  for (float& w : output) w = uniform(1.0f / std::sqrt(static_cast<float>(2 * shape.hidden)));
  std::fill(outputBias.begin(), outputBias.end(), 0.0f);
}

// Returns the raw output, before the sigmoid.
float FloatNetwork::forward(const NetSample& s) const {
  float sums[2 * MaxTrainerHidden];
  hiddenSums(*this, s, sums);
  return outputOf(*this, sums, s.bucket);
}

// Input weights and hidden biases become 16-bit integers in units of 1 / NetQA; the output layer
// stays in floats. The loops use the engine's fixed sizes and not shape, so the network must have
// one king bucket and NetHidden units.
void FloatNetwork::quantise(full::NetworkWeights& out) const {
  // Rounds to the nearest and cuts to the limit, as a value outside 16 bits would otherwise change
  // its sign in the cast.
  auto round16 = [](float x, float scale, int limit) {
    const long v = std::lround(x * scale);
    return static_cast<std::int16_t>(std::clamp<long>(v, -limit, limit));
  };
  for (int i = 0; i < full::NetInputs; ++i)
    for (int j = 0; j < full::NetHidden; ++j)
      out.input[i][j] =
          round16(input[static_cast<std::size_t>(i) * full::NetHidden + j], full::NetQA, 32767);
  for (int j = 0; j < full::NetHidden; ++j)
    out.hiddenBias[j] = round16(hiddenBias[j], full::NetQA, 32767);
  for (int b = 0; b < full::NetOutputBuckets; ++b) {
    for (int h = 0; h < 2; ++h)
      for (int j = 0; j < full::NetHidden; ++j)
        out.output[b][h][j] = output[(b * 2 + h) * full::NetHidden + j];
    out.outputBias[b] = outputBias[static_cast<std::size_t>(b)];
  }
}

// Keeps a reference to the network, which must outlive the trainer. Every thread gets gradients as
// large as the whole network, so memory grows with the thread count.
NetTrainer::NetTrainer(FloatNetwork& net, int threads, float weightDecay)
    : net_(net),
      threads_(std::max(1, threads)),
      weightDecay_(weightDecay),
      perThread_(static_cast<std::size_t>(threads_)) {
  for (Gradients& g : perThread_) {
    g.input.assign(net.input.size(), 0);
    g.hiddenBias.assign(net.hiddenBias.size(), 0);
    g.output.assign(net.output.size(), 0);
  }
  const std::size_t total =
      net.input.size() + net.hiddenBias.size() + net.output.size() + net.outputBias.size();
  m_.assign(total, 0);
  v_.assign(total, 0);
}

// Runs one sample forward and back and adds its gradients to g. It only reads the network, so
// threads may run it at once as long as each has its own g.
void NetTrainer::accumulate(const NetSample& s, Gradients& g) const {
  const int hidden = net_.shape.hidden;
  float sums[2 * MaxTrainerHidden];
  hiddenSums(net_, s, sums);
  const std::size_t first = static_cast<std::size_t>(s.bucket) * 2 * hidden;
  const float* w = &net_.output[first];
  const float p = sigmoid(outputOf(net_, sums, s.bucket));
  const float error = p - s.target;
  g.loss += static_cast<double>(error) * error;
  // The chain rule through the squared error and the sigmoid: with p = 0.5 and a target of 1 the
  // error is -0.5 and d = 2 * -0.5 * 0.25 = -0.25.
  const float d = 2 * error * p * (1 - p);  // of the loss, by the output
  g.outputBias[s.bucket] += d;
  float back[2 * MaxTrainerHidden];
  float* gw = &g.output[first];
  for (int j = 0; j < 2 * hidden; ++j) {
    gw[j] += d * activation(sums[j]);
    // The slope of the squared activation is 2x between 0 and 1 and zero outside. A unit outside
    // that range passes nothing back for this sample.
    back[j] = sums[j] > 0 && sums[j] < 1 ? d * w[j] * 2 * sums[j] : 0;
  }
  // Both views share the biases, so both halves add to the same gradient.
  for (int j = 0; j < hidden; ++j) g.hiddenBias[j] += back[j] + back[hidden + j];
  const int mySet = inputSet(net_, s, s.sideToMove), theirSet = inputSet(net_, s, s.sideToMove ^ 1);
  for (int i = 0; i < s.count; ++i) {
    const int mine = mySet + sampleInput(s, i, s.sideToMove);
    const int theirs = theirSet + sampleInput(s, i, s.sideToMove ^ 1);
    // Only the rows of pieces on the board get a gradient; the rest of the input layer is left
    // alone.
    float* a = &g.input[static_cast<std::size_t>(mine) * hidden];
    float* b = &g.input[static_cast<std::size_t>(theirs) * hidden];
    for (int j = 0; j < hidden; ++j) {
      a[j] += back[j];
      b[j] += back[hidden + j];
    }
  }
}

// One Adam step on the mean gradient of samples[order[begin..end)], which must not be empty, as
// the mean divides by its size. Returns the summed loss from before the update. Another thread
// count adds the floats in another order and may round differently.
double NetTrainer::step(const std::vector<NetSample>& samples,
                        const std::vector<std::uint32_t>& order, std::size_t begin, std::size_t end,
                        float rate) {
  const std::size_t n = end - begin;
#pragma omp parallel for num_threads(threads_) schedule(static)
  for (int t = 0; t < threads_; ++t) {
    Gradients& g = perThread_[static_cast<std::size_t>(t)];
    // Splits the batch without gaps: 10 samples over 4 threads give 0-2, 2-5, 5-7 and 7-10.
    const std::size_t from = begin + n * static_cast<std::size_t>(t) / threads_;
    const std::size_t to = begin + n * static_cast<std::size_t>(t + 1) / threads_;
    for (std::size_t i = from; i < to; ++i) accumulate(samples[order[i]], g);
  }
  // Counted before the corrections, which would be zero at step 0 and divide by it.
  ++steps_;
  // The moments start at zero and are too small at first. After step 1, m is 0.1 of the gradient,
  // and dividing by 1 - 0.9 = 0.1 restores it.
  const double correction1 = 1 - std::pow(AdamBeta1, static_cast<double>(steps_));
  const double correction2 = 1 - std::pow(AdamBeta2, static_cast<double>(steps_));
  const float scale = 1.0f / static_cast<float>(n);
  // One Adam move of the weight in slot by its gradient.
  auto adam = [&](std::size_t slot, float gradient, float& weight, float clip, float decay) {
    float& m = m_[slot];
    float& v = v_[slot];
    m = static_cast<float>(AdamBeta1 * m + (1 - AdamBeta1) * gradient);
    v = static_cast<float>(AdamBeta2 * v + (1 - AdamBeta2) * gradient * gradient);
    const double mHat = m / correction1, vHat = v / correction2;
    // The decay acts on the weight directly and stays out of the moments, so the division by the
    // root does not scale it.
    weight -= static_cast<float>(rate * (mHat / (std::sqrt(vHat) + AdamEpsilon) + decay * weight));
    // Keeps the weight within the range that weightsProblem() accepts.
    weight = std::clamp(weight, -clip, clip);
  };
  // The threads' gradients of one weight of a layer, summed and cleared.
  auto gathered = [&](std::vector<float> Gradients::*layer, std::size_t j) {
    // Clears while it sums, so the buffers are ready for the next batch without another pass over
    // them.
    float sum = 0;
    for (Gradients& g : perThread_) {
      sum += (g.*layer)[j];
      (g.*layer)[j] = 0;
    }
    return sum * scale;
  };
  const std::size_t inputs = net_.input.size();
#pragma omp parallel for num_threads(threads_) schedule(static)
  // Weights without a gradient in this batch are updated too, since their moments still fade and
  // the decay still applies. Each j belongs to one thread, so no two write the same weight.
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(inputs); ++k) {
    const auto j = static_cast<std::size_t>(k);
    adam(j, gathered(&Gradients::input, j), net_.input[j], NetWeightClip, weightDecay_);
  }
  // Goes on counting through the smaller layers, so the order of the three calls below fixes which
  // moments belong to which weight. The biases get no decay.
  std::size_t slot = inputs;
  auto stepLayer = [&](std::vector<float> Gradients::*layer, std::vector<float>& weights,
                       float clip, float decay) {
    for (std::size_t j = 0; j < weights.size(); ++j, ++slot)
      adam(slot, gathered(layer, j), weights[j], clip, decay);
  };
  stepLayer(&Gradients::hiddenBias, net_.hiddenBias, NetWeightClip, 0);
  stepLayer(&Gradients::output, net_.output, NetWeightClip, weightDecay_);
  stepLayer(&Gradients::outputBias, net_.outputBias, std::numeric_limits<float>::max(), 0);
  double loss = 0;
  for (Gradients& g : perThread_) {
    loss += g.loss;
    g.loss = 0;
  }
  return loss;
}

// The mean squared error after the sigmoid, the same measure as in training, with no weight
// changed. Zero for an empty list.
double NetTrainer::loss(const std::vector<NetSample>& samples) const {
  double total = 0;
#pragma omp parallel for num_threads(threads_) reduction(+ : total) schedule(static)
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(samples.size()); ++i) {
    const NetSample& s = samples[static_cast<std::size_t>(i)];
    const double e = sigmoid(net_.forward(s)) - s.target;
    total += e * e;
  }
  return samples.empty() ? 0 : total / static_cast<double>(samples.size());
}

// Takes over saved moments and their step count. It checks before it assigns, so a refusal leaves
// the trainer as it was.
bool NetTrainer::restore(std::vector<float> m, std::vector<float> v, std::int64_t steps) {
  if (m.size() != m_.size() || v.size() != v_.size() || steps < 0) return false;
  m_ = std::move(m);
  v_ = std::move(v);
  steps_ = steps;
  return true;
}

// The gradient of the summed loss in one flat list, in the order of the moments. Unlike step(), it
// takes no mean and changes no weight.
std::vector<double> NetTrainer::gradient(const std::vector<NetSample>& samples) {
  // Borrows the first thread's buffer, which step() leaves at zero.
  Gradients& g = perThread_[0];
  for (const NetSample& s : samples) accumulate(s, g);
  std::vector<double> out;
  out.insert(out.end(), g.input.begin(), g.input.end());
  out.insert(out.end(), g.hiddenBias.begin(), g.hiddenBias.end());
  out.insert(out.end(), g.output.begin(), g.output.end());
  out.insert(out.end(), g.outputBias.begin(), g.outputBias.end());
  // Cleared again, or the next step would add these gradients to its own.
  std::fill(g.input.begin(), g.input.end(), 0.0f);
  std::fill(g.hiddenBias.begin(), g.hiddenBias.end(), 0.0f);
  std::fill(g.output.begin(), g.output.end(), 0.0f);
  std::fill(g.outputBias.begin(), g.outputBias.end(), 0.0f);
  g.loss = 0;
  return out;
}

}  // namespace corvane::training
