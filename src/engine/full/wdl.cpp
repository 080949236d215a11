/*
 * Turns a centipawn score and the material on the board into win, draw and loss chances.
 * wdlMaterial counts the material from a position or a FEN placement, wdlChances evaluates two
 * logistic curves with it, and wdlOf and expectedScore reduce the result to permille or to one
 * number.
 */
#include "engine/full/wdl.h"

#include <algorithm>
#include <cmath>

#include "engine/full/attacks.h"
#include "engine/full/position.h"

namespace corvane::full {

namespace {

constexpr double StartMaterial = 78.0;
// Far beyond any fitted centre: keeps exp() finite for mate scores.
constexpr int ScoreBound = 4000;
// A spread kept off zero and a centre kept non-negative, so that the win and
// loss chances never sum above one whatever the parameters.
constexpr double LeastSpread = 1.0;

double quadratic(const double (&k)[3], double x) { return k[0] + (k[1] + k[2] * x) * x; }

double logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

}  // namespace

int wdlMaterial(const Position& pos) {
  return bitCount(pos.ofType(Pawn)) + 3 * bitCount(pos.ofType(Knight) | pos.ofType(Bishop)) +
         5 * bitCount(pos.ofType(Rook)) + 9 * bitCount(pos.ofType(Queen));
}

// An empty placement gives 0. Only the characters are checked, not whether each rank fills eight
// files.
int wdlMaterial(std::string_view placement) {
  constexpr int Worth[] = {0, 1, 3, 3, 5, 9, 0};  // by piece type, Pawn..King
  static_assert(Pawn == 1 && Bishop == 2 && Knight == 3 && Rook == 4 && Queen == 5 && King == 6);
  int material = 0;
  for (const char c : placement) {
    if (const int type = pieceTypeOfLetter(c); type != NoPiece)
      material += Worth[type];
    else if (c != '/' && (c < '1' || c > '8'))
      return -1;
  }
  return material;
}

WdlChances wdlChances(int scoreCp, int material, const WdlModel& model) {
  // Promotions can lift the material past 78, so it is clamped to keep x between 0 and 1.
  const double x = std::clamp(material, 0, static_cast<int>(StartMaterial)) / StartMaterial;
  const double centre = std::max(0.0, quadratic(model.centre, x));
  const double spread = std::max(LeastSpread, quadratic(model.spread, x));
  const double s = std::clamp(scoreCp, -ScoreBound, ScoreBound);
  WdlChances c;
  // With FittedWdl at x = 1 the centre is 117.2 and the spread 195.5, so a score of 0 gives win =
  // loss = 0.354 and a draw of 0.291.
  c.win = logistic((s - centre) / spread);
  c.loss = logistic((-s - centre) / spread);
  c.draw = std::max(0.0, 1.0 - c.win - c.loss);
  return c;
}

WinDrawLoss wdlOf(int scoreCp, int material, const WdlModel& model) {
  const WdlChances c = wdlChances(scoreCp, material, model);
  WinDrawLoss wdl;
  wdl.win = static_cast<int>(std::lround(c.win * 1000));
  wdl.loss = static_cast<int>(std::lround(c.loss * 1000));
  // The draw takes what the two roundings leave, so the sum is 1000: 354 and 354 leave 292.
  wdl.draw = 1000 - wdl.win - wdl.loss;
  return wdl;
}

double expectedScore(int scoreCp, int material, const WdlModel& model) {
  const WdlChances c = wdlChances(scoreCp, material, model);
  return c.win + 0.5 * c.draw;
}

}  // namespace corvane::full
