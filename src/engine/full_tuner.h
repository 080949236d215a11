// Fitting the full evaluation's weights to positions with known outcomes. Each
// position's evaluation is a linear function of the weights (its trace), so it
// is kept as a short list of counts and evaluated again for any weights; the
// fit minimises the mean squared error between the target (the game's result,
// optionally blended with the search's score) and a logistic of the
// evaluation, by Adam over mini-batches, on several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/full_eval.h"
#include "engine/full_weights.h"

namespace corvane::full {

struct TuneCount {
  std::uint16_t weight;
  std::int16_t count;  // white's less black's
};

struct TuneEntry {
  std::uint32_t first = 0;  // into TuneSet::counts
  std::uint16_t size = 0;
  float mgFactor = 0;  // phase / MaxPhase
  float egFactor = 0;  // (MaxPhase - phase) / MaxPhase * scale / FullScale
  float result = 0;    // white's view
  float score = 0;     // the search's, white's view, centipawns
};

// Sets split from one another share their counts.
struct TuneSet {
  std::vector<TuneEntry> entries;
  std::shared_ptr<std::vector<TuneCount>> counts = std::make_shared<std::vector<TuneCount>>();

  void add(const EvalTrace& trace, double result, double score);
  // The first heldOut entries after a seeded shuffle become the second set.
  void shuffle(std::uint64_t seed);
  TuneSet split(std::size_t heldOut);
};

// Weights as reals: [2i] the middlegame and [2i + 1] the endgame value of weight i.
using TuneParams = std::vector<double>;
TuneParams paramsOf(const WeightVector& weights);
WeightVector roundedWeights(const TuneParams& params);

// One line of a training file, "FEN | result | score"; false when it is not one.
bool parseTrainingLine(const std::string& line, std::string& fen, double& result, int& score);

// The evaluation of an entry, white's view, centipawns.
double tuneEval(const TuneSet& set, const TuneEntry& e, const TuneParams& params);

struct TuneTarget {
  double k = 0;       // logistic scale: sigmoid(k * eval)
  double lambda = 0;  // weight of the search's score in the target
};

// Mean squared error over the whole set.
double tuneError(const TuneSet& set, const TuneParams& params, const TuneTarget& target,
                 int threads);
// The k minimising the error of the results alone (target.lambda is ignored).
double fitScale(const TuneSet& set, const TuneParams& params, int threads);

struct AdamSettings {
  double rate = 1.0;  // centipawns per step, at most
  double beta1 = 0.9;
  double beta2 = 0.999;
  std::size_t batch = 16384;
  int threads = 1;
};

class AdamTuner {
 public:
  AdamTuner(const TuneParams& start, const AdamSettings& settings);
  // One pass over the set, a step per batch.
  void epoch(const TuneSet& set, const TuneTarget& target);
  const TuneParams& params() const { return params_; }
  void setRate(double rate) { settings_.rate = rate; }

 private:
  void step(const TuneSet& set, std::size_t begin, std::size_t end, const TuneTarget& target);

  TuneParams params_;
  std::vector<double> m_, v_;
  AdamSettings settings_;
  std::int64_t steps_ = 0;
};

// The source text of full_weights.cpp holding these weights, and the weights
// read back from such a text (false when it does not hold a full table).
std::string weightsSource(const WeightVector& weights);
bool parseWeightsSource(const std::string& text, WeightVector& weights);

}  // namespace corvane::full
