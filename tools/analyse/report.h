// What corvane-analyse writes about an analysed game: the annotated PGN, the
// players' summary, and the evaluation curve that the charts draw.
#pragma once

#include <string>
#include <vector>

#include "game/analysis.h"
#include "notation/pgn_writer.h"

namespace corvane::analyse {

// Plies of the engine's line given as a variation for a marked move.
constexpr int VariationPlies = 6;

// "0.45", "-1.20", "#3", "#-2": white's view, as [%eval] writes it.
std::string evalText(const Evaluation& eval, int sideToMove);
std::string markOf(MoveClass moveClass);  // "?!", "?", "??" or ""

// The game with its tags (missing roster tags as "?"), an Annotator tag, the
// summary as the first comment, an [%eval] after each move, and the marks with
// the engine's better line as a variation.
PgnGameText annotatedGame(const GameToAnalyse& game, const GameAnalysis& analysis,
                          const std::string& annotator);

// "White Ann" / "Black" for the summary's lines.
std::string playerName(const GameToAnalyse& game, int side);
// One line of a player's figures, without the name.
std::string summaryText(const PlayerSummary& summary);

// The evaluation after each position, white's view, in pawns clipped to
// +-ChartClipPawns (a mate at the edge), and the marked moves.
constexpr double ChartClipPawns = 5.0;
struct ChartMark {
  int position = 0;  // the position after the move
  int side = White;
  MoveClass moveClass = MoveClass::Good;
};
struct EvalCurve {
  std::string title;
  std::vector<double> pawns;  // one per position
  std::vector<ChartMark> marks;
  int firstMoveNumber = 1;
  bool blackFirst = false;
};
EvalCurve evalCurve(const GameToAnalyse& game, const GameAnalysis& analysis);

// One SVG document with one chart per game, one below the other.
std::string svgCharts(const std::vector<EvalCurve>& curves);
// The curve in Unicode blocks, at most width columns wide.
std::string textChart(const EvalCurve& curve, int width);

}  // namespace corvane::analyse
