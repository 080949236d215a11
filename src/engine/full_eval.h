// The full search's evaluation: material, piece-square tables, mobility, pawn
// structure, passed pawns, king safety, threats and a few piece terms, each a
// middlegame and an endgame weight (full_weights.h), blended by the material
// left on the board. Every term is a weight times a count, so the tuner can
// read the counts (a trace) and fit the weights.
#pragma once

#include <cstdint>

#include "engine/full_position.h"
#include "engine/full_weights.h"

namespace corvane::full {

// The game phase runs from MaxPhase (all pieces) to 0 (kings and pawns).
constexpr int MaxPhase = 24;
constexpr int PhaseWeight[8] = {0, 0, 1, 1, 2, 4, 0, 0};
// Scale of the endgame value, out of FullScale, in drawish endings.
constexpr int FullScale = 64;

// The counts behind one evaluation: for each weight, white's count less black's.
struct EvalTrace {
  std::int16_t count[WeightCount] = {};
  int phase = 0;
  int scale = FullScale;  // applied to the endgame part
};

class FullEvaluator {
 public:
  explicit FullEvaluator(const EvalWeights& weights = TunedWeights) : w_(flatten(weights)) {}

  // The score for the side to move, in centipawns.
  int evaluate(const Position& pos) const { return compute<false>(pos, nullptr); }
  // The same, filling the trace with the counts (trace is reset first).
  int evaluate(const Position& pos, EvalTrace& trace) const { return compute<true>(pos, &trace); }
  static int phaseOf(const Position& pos);
  // The endgame part's scale for the stronger side: FullScale, or less in
  // endings that are hard or impossible to win.
  static int scaleOf(const Position& pos, int egScore);

 private:
  template <bool Trace>
  int compute(const Position& pos, EvalTrace* trace) const;
  template <bool Trace>
  Score side(const Position& pos, int colour, EvalTrace* trace) const;

  WeightVector w_;
};

}  // namespace corvane::full
