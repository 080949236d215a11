// The trainer's gradient against its loss: moving one weight a little either
// way must change the summed loss by the gradient's share (a central difference).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "training/trainer.h"

namespace corvane::testing {

// Weight k of net in the gradient's layout: input, hidden biases, output, output bias.
inline float& weightAt(training::FloatNetwork& net, std::size_t k) {
  if (k < net.input.size()) return net.input[k];
  k -= net.input.size();
  if (k < net.hiddenBias.size()) return net.hiddenBias[k];
  k -= net.hiddenBias.size();
  if (k < net.output.size()) return net.output[k];
  return net.outputBias[k - net.output.size()];
}

// The gradient over batch at each weight of checked; label names the case in failures.
inline void expectGradientMatchesLoss(const training::NetTrainer& trainer,
                                      training::FloatNetwork& net,
                                      const std::vector<training::NetSample>& batch,
                                      const std::vector<double>& gradient,
                                      const std::vector<std::size_t>& checked,
                                      const std::string& label = "") {
  const double count = static_cast<double>(batch.size());
  for (const std::size_t k : checked) {
    float& weight = weightAt(net, k);
    const float h = 1e-3f, saved = weight;
    weight = saved + h;
    const double up = trainer.loss(batch) * count;
    weight = saved - h;
    const double down = trainer.loss(batch) * count;
    weight = saved;
    EXPECT_NEAR(gradient[k], (up - down) / (2 * h), 1e-3 + 0.02 * std::abs(gradient[k]))
        << label << " " << k;
  }
}

}  // namespace corvane::testing
