// Win, draw and loss chances of a score: a model fitted on the full search's
// own games (corvane-wdlfit), for the UCI's wdl and for expected scores. A
// score's meaning depends on what is left on the board (a pawn up with queens
// on wins less often than in a pawn ending), so the model takes the material.
#pragma once

#include <string_view>

namespace corvane::full {

class Position;

// Chances in permille from the view of the side whose score it is; they sum
// to 1000.
struct WinDrawLoss {
  int win = 0;
  int draw = 1000;
  int loss = 0;
};

// The model: P(win) = 1 / (1 + exp((centre - score) / spread)) and P(loss)
// the same for -score, the rest a draw; centre and spread are quadratics in
// x = material / 78 (78: the pawns 1, minors 3, rooks 5 and queens 9 of the
// start position).
struct WdlModel {
  double centre[3];  // c0 + c1 x + c2 x^2, centipawns
  double spread[3];  // s0 + s1 x + s2 x^2, centipawns
};

// The shipped fit: corvane-wdlfit over 400,000 positions of corvane-datagen
// (--seed 33, 5,000 nodes a move); on its held-out tenth a log-loss of 0.626
// nats a position and a mean squared error of the expected score of 0.078.
inline constexpr WdlModel FittedWdl = {{509.3, -932.1, 540.0}, {102.3, 59.4, 33.8}};

// Pawns 1, knights and bishops 3, rooks 5, queens 9, both sides together.
int wdlMaterial(const Position& pos);
// The same for the placement field of a FEN (its first word); -1 when it holds
// a character no placement has.
int wdlMaterial(std::string_view placement);

struct WdlChances {
  double win = 0;
  double draw = 1;
  double loss = 0;
};
WdlChances wdlChances(int scoreCp, int material, const WdlModel& model = FittedWdl);

WinDrawLoss wdlOf(int scoreCp, int material, const WdlModel& model = FittedWdl);

// Win plus half the draws, from 0 to 1.
double expectedScore(int scoreCp, int material, const WdlModel& model = FittedWdl);
inline double expectedScore(const WinDrawLoss& wdl) { return (wdl.win + wdl.draw * 0.5) / 1000.0; }

}  // namespace corvane::full
