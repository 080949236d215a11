#include "training/wdl_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/random.h"

namespace corvane::training {
namespace {

// Results drawn from a known model: the fit finds its parameters again and
// predicts the draws no worse than they were made.
TEST(WdlFit, RecoversTheModelThatMadeTheResults) {
  const full::WdlModel truth = {{220.0, -120.0, 40.0}, {90.0, 60.0, 0.0}};
  SplitMix random(7);
  std::vector<WdlSample> samples;
  for (int i = 0; i < 60000; ++i) {
    WdlSample s;
    s.score = random.below(1201) - 600;
    s.material = random.below(79);
    const full::WdlChances c = full::wdlChances(s.score, s.material, truth);
    const double draw = random.fraction();
    s.result = draw < c.win ? 1.0 : draw < c.win + c.draw ? 0.5 : 0.0;
    samples.push_back(s);
  }
  const full::WdlModel start = {{100.0, 0.0, 0.0}, {50.0, 0.0, 0.0}};
  const full::WdlModel fit = fitWdl(samples, start, 2000);
  // Centre and spread at the ends and the middle of the material range.
  for (const double x : {0.0, 0.5, 1.0}) {
    const auto at = [x](const double(&k)[3]) { return k[0] + k[1] * x + k[2] * x * x; };
    EXPECT_NEAR(at(fit.centre), at(truth.centre), 15.0) << x;
    EXPECT_NEAR(at(fit.spread), at(truth.spread), 10.0) << x;
  }
  const WdlError fitted = wdlError(samples, fit), made = wdlError(samples, truth);
  EXPECT_LE(fitted.logLoss, made.logLoss + 1e-9);
  EXPECT_GT(wdlError(samples, start).logLoss, made.logLoss + 0.01);
  EXPECT_EQ(fitted.samples, samples.size());
}

}  // namespace
}  // namespace corvane::training
