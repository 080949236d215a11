#include "engine/full/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/random.h"
#include "engine/full/score.h"

namespace corvane::full {

namespace {

struct Anchor {
  int elo;
  double nodes;
  double temperatureCp;
};

// Measured against Debian's Stockfish's own UCI_Elo levels at 10 s + 0.1 s a
// game (one thread each); ratings between anchors interpolate (nodes
// geometrically). From about 2200 on the budget is more than a move's time
// allows there, and the full search on one thread is about 2500.
constexpr Anchor Anchors[] = {
    {1350, 1500, 85},     {1500, 3600, 62},     {2000, 36000, 0},
    {2500, 100000000, 0}, {2800, 400000000, 0},
};

// A line whose weight falls below this share of the best line's is never played.
constexpr double SmallestWeight = 1.0 / 64;
// Losses beyond this (mates among them) count as this much.
constexpr int LargestLossCp = 2000;

}  // namespace

StrengthLevel strengthLevel(int elo) {
  elo = std::clamp(elo, MinStrengthElo, MaxStrengthElo);
  const Anchor* hi = std::begin(Anchors) + 1;
  while (hi + 1 != std::end(Anchors) && hi->elo < elo) ++hi;
  const Anchor* lo = hi - 1;
  const double t = std::clamp(static_cast<double>(elo - lo->elo) / (hi->elo - lo->elo), 0.0, 1.0);
  StrengthLevel level;
  level.nodes = std::llround(lo->nodes * std::pow(hi->nodes / lo->nodes, t));
  level.temperatureCp = static_cast<int>(
      std::lround(lo->temperatureCp + t * (hi->temperatureCp - lo->temperatureCp)));
  return level;
}

int chooseStrengthLine(std::span<const StrengthLine> lines, const StrengthLevel& level,
                       std::uint64_t seed) {
  if (lines.size() <= 1 || level.temperatureCp <= 0) return 0;
  double weights[StrengthLines];
  const std::size_t count = std::min(lines.size(), std::size(weights));
  double total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int loss = isMateScore(lines[0].score) || isMateScore(lines[i].score)
                         ? (lines[i].score == lines[0].score ? 0 : LargestLossCp)
                         : std::clamp(lines[0].score - lines[i].score, 0, LargestLossCp);
    const double w = std::exp(-static_cast<double>(loss) / level.temperatureCp);
    weights[i] = w < SmallestWeight ? 0 : w;
    total += weights[i];
  }
  double pick = SplitMix(seed).fraction() * total;
  for (std::size_t i = 0; i < count; ++i) {
    if (pick < weights[i]) return static_cast<int>(i);
    pick -= weights[i];
  }
  return 0;
}

}  // namespace corvane::full
