// The win/draw/loss model's fit (engine/full/wdl.h): the parameters that make
// the games' results most likely given their positions' scores and material.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/full/wdl.h"

namespace corvane::training {

struct WdlSample {
  int score = 0;      // centipawns, from the view of the side the result is for
  int material = 0;   // full::wdlMaterial
  double result = 0;  // 1, 0.5 or 0 from the same view
};

// How well a model predicts samples: the mean negative log-likelihood of the
// results (nats a position), the mean squared error of its expected score, and
// how often it gave the highest chance to the result that came.
struct WdlError {
  double logLoss = 0;
  double scoreSquaredError = 0;
  double hitRate = 0;
  std::size_t samples = 0;
};
WdlError wdlError(const std::vector<WdlSample>& samples, const full::WdlModel& model);

// Maximum-likelihood parameters from start by gradient steps (Adam) over the
// whole set, steps times.
full::WdlModel fitWdl(const std::vector<WdlSample>& samples, const full::WdlModel& start,
                      int steps);

}  // namespace corvane::training
