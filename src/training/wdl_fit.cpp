#include "training/wdl_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::training {

namespace {

constexpr double StartMaterial = 78.0;
// Chances kept off zero in the likelihood, so one surprising game cannot
// dominate it.
constexpr double LeastChance = 1e-9;
constexpr int Parameters = 6;  // centre's three, then spread's three

using Vector = std::array<double, Parameters>;

// The steps work on each quadratic's values at x = 0, 1/2 and 1, which are far
// less correlated than its coefficients and so settle in few steps.
void toValues(const double (&k)[3], double* v) {
  v[0] = k[0];
  v[1] = k[0] + k[1] / 2 + k[2] / 4;
  v[2] = k[0] + k[1] + k[2];
}
void toCoefficients(const double* v, double (&k)[3]) {
  k[0] = v[0];
  k[1] = -3 * v[0] + 4 * v[1] - v[2];
  k[2] = 2 * v[0] - 4 * v[1] + 2 * v[2];
}

Vector asVector(const full::WdlModel& m) {
  Vector v;
  toValues(m.centre, v.data());
  toValues(m.spread, v.data() + 3);
  return v;
}

full::WdlModel asModel(const Vector& v) {
  full::WdlModel m;
  toCoefficients(v.data(), m.centre);
  toCoefficients(v.data() + 3, m.spread);
  return m;
}

double logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// The log-likelihood's gradient over the samples (ascent direction), per sample.
Vector gradient(const std::vector<WdlSample>& samples, const Vector& v) {
  Vector g{};
  for (const WdlSample& s : samples) {
    const double x = std::clamp(s.material, 0, 78) / StartMaterial;
    // The weights of the values at 0, 1/2 and 1 in the quadratic at x.
    const double weights[3] = {2 * (x - 0.5) * (x - 1), -4 * x * (x - 1), 2 * x * (x - 0.5)};
    const double centre = v[0] * weights[0] + v[1] * weights[1] + v[2] * weights[2];
    const double spread = std::max(1.0, v[3] * weights[0] + v[4] * weights[1] + v[5] * weights[2]);
    const double u = (s.score - centre) / spread;   // the win's argument
    const double w = (-s.score - centre) / spread;  // the loss's
    const double pw = logistic(u), pl = logistic(w);
    // d log P / du and d log P / dw for the result that came.
    double du = 0, dw = 0;
    if (s.result > 0.75) {
      du = 1 - pw;
    } else if (s.result < 0.25) {
      dw = 1 - pl;
    } else {
      const double pd = std::max(LeastChance, 1 - pw - pl);
      du = -pw * (1 - pw) / pd;
      dw = -pl * (1 - pl) / pd;
    }
    // u and w both fall by 1 / spread as the centre grows; each falls by
    // itself / spread as the spread grows.
    const double dCentre = -(du + dw) / spread;
    const double dSpread = -(du * u + dw * w) / spread;
    for (int k = 0; k < 3; ++k) {
      g[k] += dCentre * weights[k];
      g[3 + k] += dSpread * weights[k];
    }
  }
  const double n = std::max<double>(1.0, static_cast<double>(samples.size()));
  for (double& x : g) x /= n;
  return g;
}

}  // namespace

WdlError wdlError(const std::vector<WdlSample>& samples, const full::WdlModel& model) {
  WdlError e;
  std::size_t hits = 0;
  for (const WdlSample& s : samples) {
    const full::WdlChances c = full::wdlChances(s.score, s.material, model);
    const double p = s.result > 0.75 ? c.win : s.result < 0.25 ? c.loss : c.draw;
    e.logLoss -= std::log(std::max(LeastChance, p));
    const double expected = c.win + 0.5 * c.draw;
    e.scoreSquaredError += (expected - s.result) * (expected - s.result);
    const double best = std::max({c.win, c.draw, c.loss});
    if (p == best) ++hits;
  }
  e.samples = samples.size();
  if (!samples.empty()) {
    const double n = static_cast<double>(samples.size());
    e.logLoss /= n;
    e.scoreSquaredError /= n;
    e.hitRate = static_cast<double>(hits) / n;
  }
  return e;
}

full::WdlModel fitWdl(const std::vector<WdlSample>& samples, const full::WdlModel& start,
                      int steps) {
  // Adam, its step in centipawns (the parameters are all of that scale),
  // falling to nothing so that the last steps settle.
  constexpr double Rate = 4.0, Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-12;
  Vector v = asVector(start), m{}, s{};
  for (int t = 1; t <= steps; ++t) {
    const Vector g = gradient(samples, v);
    for (int k = 0; k < Parameters; ++k) {
      m[k] = Beta1 * m[k] + (1 - Beta1) * g[k];
      s[k] = Beta2 * s[k] + (1 - Beta2) * g[k] * g[k];
      const double mHat = m[k] / (1 - std::pow(Beta1, t));
      const double sHat = s[k] / (1 - std::pow(Beta2, t));
      v[k] +=
          Rate * (1.0 - static_cast<double>(t - 1) / steps) * mHat / (std::sqrt(sHat) + Epsilon);
    }
  }
  return asModel(v);
}

}  // namespace corvane::training
