/*
 * Turns an analysed game into text for readers and chess programs, without searching anything
 * itself. One path builds a PGN: annotatedGame replays the game on its own board, pairing each
 * move with the verdicts on the positions before and after it. The other goes through evalCurve,
 * which reduces the same analysis to plain numbers and marks that svgCharts and textChart draw
 * without needing the game. Scores arrive from the side to move and are turned to White's view
 * with the help of sideAt, so position indexes must stay in step with plies.
 */
#include "analyse/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "notation/san.h"

namespace corvane::analyse {

namespace {

// Ply 0 is the starting position. With blackFirst set, ply 0 gives Black and ply 1 White; without
// it, White and Black. Passing i + 1 gives the side to move after move i.
int sideAt(const GameToAnalyse& game, std::size_t ply) {
  return (game.blackFirst != (ply % 2 == 1)) ? Black : White;
}

// snprintf shortens a number that does not fit the buffer instead of writing past its end.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* className(MoveClass moveClass) {
  switch (moveClass) {
    case MoveClass::Inaccuracy:
      return "Inaccuracy";
    case MoveClass::Mistake:
      return "Mistake";
    case MoveClass::Blunder:
      return "Blunder";
    default:
      return "";
  }
}

// The roster every exported game carries, in its order.
const char* const RosterTags[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};

// Titles carry names from the game's tags, where a bare & or < would break the document. Reading
// bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the control character test, so they pass
// unchanged. Line breaks become spaces.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        out += c < 0x20 && c != '\t' ? ' ' : static_cast<char>(c);
    }
  }
  return out;
}

// Shared by the marks and the colour key, so the two agree. Blunder takes the default branch; Good
// would too, but evalCurve keeps it out of the marks.
const char* markColour(MoveClass moveClass) {
  switch (moveClass) {
    case MoveClass::Inaccuracy:
      return "#e6b800";
    case MoveClass::Mistake:
      return "#e67300";
    default:
      return "#d00000";
  }
}

}  // namespace

// The sign is settled before formatting, for mates as for centipawns: with Black to move, -45
// becomes "0.45". A mate value of 0 has no sign and cannot tell who was mated, so annotatedGame
// leaves that case out before calling.
std::string evalText(const Evaluation& eval, int sideToMove) {
  const Evaluation white = sideToMove == White ? eval : eval.negated();
  if (white.mate) return "#" + std::to_string(white.value);
  return fixed(white.value / 100.0, 2);
}

std::string markOf(MoveClass moveClass) {
  switch (moveClass) {
    case MoveClass::Inaccuracy:
      return "?!";
    case MoveClass::Mistake:
      return "?";
    case MoveClass::Blunder:
      return "??";
    default:
      return "";
  }
}

std::string playerName(const GameToAnalyse& game, int side) {
  const std::string name = game.tag(side == White ? "White" : "Black");
  const std::string colour = side == White ? "White" : "Black";
  return name.empty() || name == "?" ? colour : colour + " " + name;
}

std::string summaryText(const PlayerSummary& s) {
  return "accuracy " + fixed(s.accuracy, 0) + "%, average loss " + fixed(s.averageLossCp, 0) +
         " cp, " + plural(s.inaccuracies, "inaccuracy", "inaccuracies") + ", " +
         plural(s.mistakes, "mistake", "mistakes") + ", " +
         plural(s.blunders, "blunder", "blunders");
}

// The analysis must belong to this game: sans and analysis.moves need an entry for each move, and
// analysis.positions one more, because move i reads positions i and i + 1.
PgnGameText annotatedGame(const GameToAnalyse& game, const GameAnalysis& analysis,
                          const std::string& annotator) {
  PgnGameText text;
  for (const char* name : RosterTags) {
    std::string value = game.tag(name);
    // The result is taken from the game rather than its tag, so this tag and text.result below
    // agree.
    if (std::string(name) == "Result") value = pgnResultToken(game.result);
    text.tags.push_back(
        {name, value.empty() ? (std::string(name) == "Date" ? "????.??.??" : "?") : value});
  }
  // Roster tags are already written and Annotator is added below; copying them here would put the
  // same tag in twice.
  for (const PgnTag& tag : game.tags) {
    const bool roster =
        std::find_if(std::begin(RosterTags), std::end(RosterTags),
                     [&](const char* r) { return tag.name == r; }) != std::end(RosterTags);
    if (!roster && tag.name != "Annotator") text.tags.push_back(tag);
  }
  text.tags.push_back({"Annotator", annotator});
  text.result = pgnResultToken(game.result);
  text.firstMoveNumber = game.firstMoveNumber;
  text.blackFirst = game.blackFirst;
  if (!game.moves.empty()) {
    text.comment = playerName(game, White) + ": " + summaryText(analysis.white) + "; " +
                   playerName(game, Black) + ": " + summaryText(analysis.black) + ".";
  }

  // At the top of pass i the board stands before move i. The move is played only at the end of the
  // pass, since the variation starts from the same position.
  Board board = game.start();
  for (std::size_t i = 0; i < game.moves.size(); ++i) {
    const MoveVerdict& verdict = analysis.moves[i];
    const PositionVerdict& before = analysis.positions[i];
    const PositionVerdict& after = analysis.positions[i + 1];
    PgnMoveText move;
    move.san = game.sans[i];
    move.mark = markOf(verdict.moveClass);
    // A mated side has no score to give: the mate mark says it all.
    if (!(after.eval.mate && after.eval.value == 0))
      move.comment = "[%eval " + evalText(after.eval, sideAt(game, i + 1)) + "]";
    // before.line starts from the position the player faced, so the variation replaces the played
    // move instead of following it. The check for an empty line also guarantees the first step
    // that variation.front() needs.
    if (verdict.moveClass != MoveClass::Good && !before.line.empty()) {
      Board line = board;
      std::vector<PgnMoveText> variation;
      for (std::size_t k = 0; k < before.line.size() && k < VariationPlies; ++k) {
        PgnMoveText step;
        // SAN depends on the position a move is made from, so it is worked out before the move is
        // played on the copy.
        step.san = standardSan(before.line[k], line);
        line.makeMove(before.line[k]);
        line.toggleSide();
        variation.push_back(step);
      }
      // This is the score before the played move, so a reader can set it against the score after
      // that move and see what was lost.
      variation.front().comment = "[%eval " + evalText(before.eval, sideAt(game, i)) + "]";
      // Gives, for example, "[%eval -0.80] Mistake. Nf3 was best." The space is needed only when a
      // score was written first.
      if (!move.comment.empty()) move.comment += ' ';
      move.comment.append(className(verdict.moveClass)).append(". ");
      move.comment.append(variation.front().san).append(" was best.");
      move.variations.push_back(std::move(variation));
    }
    text.moves.push_back(std::move(move));
    board.makeMove(game.moves[i]);
    board.toggleSide();
  }
  return text;
}

EvalCurve evalCurve(const GameToAnalyse& game, const GameAnalysis& analysis) {
  EvalCurve curve;
  curve.title = playerName(game, White) + " - " + playerName(game, Black) + "  " +
                pgnResultToken(game.result);
  curve.firstMoveNumber = game.firstMoveNumber;
  curve.blackFirst = game.blackFirst;
  for (std::size_t i = 0; i < analysis.positions.size(); ++i) {
    const Evaluation& e = analysis.positions[i].eval;
    const Evaluation white = sideAt(game, i) == White ? e : e.negated();
    // 730 centipawns give 5.0, -120 give -1.2, and a mate value of -2 gives -5.0. A mate value of
    // 0 lands on the negative edge here whoever was mated; the next check settles it.
    double pawns = white.mate ? (white.value > 0 ? ChartClipPawns : -ChartClipPawns)
                              : std::clamp(white.value / 100.0, -ChartClipPawns, ChartClipPawns);
    // Checkmated now: the side to move has lost.
    if (white.mate && white.value == 0)
      pawns = sideAt(game, i) == White ? -ChartClipPawns : ChartClipPawns;
    curve.pawns.push_back(pawns);
  }
  // Move i leads to position i + 1, so a mark on the first move sits on the second value of pawns.
  for (std::size_t i = 0; i < analysis.moves.size(); ++i) {
    const MoveVerdict& v = analysis.moves[i];
    if (v.moveClass != MoveClass::Good)
      curve.marks.push_back({static_cast<int>(i + 1), v.side, v.moveClass});
  }
  return curve;
}

// Chart c fills the band that starts at 260 * c, with y growing downwards. Mark positions index
// pawns directly, so they must lie inside it.
std::string svgCharts(const std::vector<EvalCurve>& curves) {
  constexpr double Width = 760, ChartHeight = 260, PlotLeft = 44, PlotRight = 744, PlotTop = 34,
                   PlotHeight = 190;
  // An empty list still gets the height of one chart.
  const double height = ChartHeight * static_cast<double>(std::max<std::size_t>(curves.size(), 1));
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << Width << ' ' << height
      << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const EvalCurve& curve = curves[c];
    const double top = ChartHeight * static_cast<double>(c) + PlotTop;
    const double mid = top + PlotHeight / 2;
    const std::size_t n = curve.pawns.size();
    // The first position lies on the left edge and the last on the right: 41 positions give 700 /
    // 40 = 17.5 units a step. A single position would divide by 0, so its step is 0.
    const double step = n > 1 ? (PlotRight - PlotLeft) / static_cast<double>(n - 1) : 0;
    const auto x = [&](std::size_t i) { return PlotLeft + step * static_cast<double>(i); };
    // Subtracting makes White's advantage point up. In the first chart mid is 129, so +2 pawns
    // lies at 129 - 2 / 5 * 95 = 91 and +5 at 34, the top of the plot.
    const auto y = [&](double pawns) { return mid - pawns / ChartClipPawns * (PlotHeight / 2); };
    svg << "<g class=\"chart\">\n"
        << "<text x=\"" << PlotLeft << "\" y=\"" << top - 12 << "\" font-size=\"13\">"
        << xmlEscaped(curve.title) << "</text>\n"
        << "<rect x=\"" << PlotLeft << "\" y=\"" << top << "\" width=\"" << PlotRight - PlotLeft
        << "\" height=\"" << PlotHeight / 2 << "\" fill=\"#f4f4f4\"/>\n"
        << "<rect x=\"" << PlotLeft << "\" y=\"" << mid << "\" width=\"" << PlotRight - PlotLeft
        << "\" height=\"" << PlotHeight / 2 << "\" fill=\"#d9d9d9\"/>\n";
    for (int pawns = -4; pawns <= 4; pawns += 2) {
      svg << "<line x1=\"" << PlotLeft << "\" y1=\"" << y(pawns) << "\" x2=\"" << PlotRight
          << "\" y2=\"" << y(pawns) << "\" stroke=\"" << (pawns == 0 ? "#808080" : "#c8c8c8")
          << "\" stroke-width=\"1\"/>\n";
    }
    for (const int pawns : {5, 0, -5}) {
      svg << "<text x=\"" << PlotLeft - 6 << "\" y=\"" << y(pawns) + 4 << "\" text-anchor=\"end\">"
          << (pawns > 0 ? "+" : "") << pawns << "</text>\n";
    }
    // Move numbers along the bottom, every ten moves.
    for (std::size_t i = 0; i < n; ++i) {
      // Shifting by one when Black starts keeps even indexes on positions with White to move. With
      // Black starting at move 9, position 0 has index 1 and number 9, and position 1 has index 2
      // and gets the label 10.
      const int index = static_cast<int>(i) + (curve.blackFirst ? 1 : 0);
      const int number = curve.firstMoveNumber + index / 2;
      if (index % 2 != 0 || number % 10 != 0) continue;
      svg << "<text x=\"" << x(i) << "\" y=\"" << top + PlotHeight + 14
          << "\" text-anchor=\"middle\">" << number << "</text>\n";
    }
    svg << "<polyline class=\"eval\" fill=\"none\" stroke=\"#1f4e9e\" stroke-width=\"2\" "
           "points=\"";
    for (std::size_t i = 0; i < n; ++i)
      svg << (i ? " " : "") << fixed(x(i), 1) << ',' << fixed(y(curve.pawns[i]), 1);
    svg << "\"/>\n";
    // White's marks are circles, black's diamonds.
    for (const ChartMark& mark : curve.marks) {
      const double mx = x(static_cast<std::size_t>(mark.position));
      const double my = y(curve.pawns[static_cast<std::size_t>(mark.position)]);
      if (mark.side == White) {
        svg << "<circle class=\"mark\" cx=\"" << fixed(mx, 1) << "\" cy=\"" << fixed(my, 1)
            << "\" r=\"5\" fill=\"" << markColour(mark.moveClass)
            << "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
      } else {
        // Corners run top, right, bottom, left, each 6 units from the point on the curve.
        svg << "<polygon class=\"mark\" points=\"" << fixed(mx, 1) << ',' << fixed(my - 6, 1) << ' '
            << fixed(mx + 6, 1) << ',' << fixed(my, 1) << ' ' << fixed(mx, 1) << ','
            << fixed(my + 6, 1) << ' ' << fixed(mx - 6, 1) << ',' << fixed(my, 1) << "\" fill=\""
            << markColour(mark.moveClass) << "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
      }
    }
    const double legend = top + PlotHeight + 30;
    svg << "<text x=\"" << PlotLeft << "\" y=\"" << legend
        << "\">pawns for white (clipped at 5, mate at the edge); \u25CF white's moves, "
           "\u25C6 black's</text>\n";
    // The classes' colours at the top right, beside the title.
    double lx = PlotRight - 290;
    // The same baseline as the title; the three entries start at x 454, 554 and 654.
    const double key = top - 12;
    for (const MoveClass k : {MoveClass::Inaccuracy, MoveClass::Mistake, MoveClass::Blunder}) {
      svg << "<rect x=\"" << lx << "\" y=\"" << key - 9 << "\" width=\"10\" height=\"10\" fill=\""
          << markColour(k) << "\"/>\n<text x=\"" << lx + 14 << "\" y=\"" << key << "\">"
          << markOf(k) << ' ' << className(k) << "</text>\n";
      lx += 100;
    }
    svg << "</g>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

std::string textChart(const EvalCurve& curve, int width) {
  constexpr int Rows = 5;  // each side of the axis, one pawn a row, half rows by half blocks
  const std::size_t n = curve.pawns.size();
  // Label and axis take four characters of a row. At width 80, 200 positions share 76 columns,
  // while 30 get one each. The outer max leaves one column for an empty curve, so the divisions by
  // columns stay valid.
  const std::size_t columns = std::max<std::size_t>(
      1, std::min<std::size_t>(n, static_cast<std::size_t>(std::max(width - 4, 1))));
  // Column c shows the last position of its share, and the worst mark in it.
  std::vector<double> value(columns, 0);
  std::vector<int> markOfColumn[2] = {std::vector<int>(columns, 0), std::vector<int>(columns, 0)};
  // Ten positions in 4 columns pick 2, 4, 7 and 9, so the last column shows the final position. An
  // empty curve keeps its one zero.
  for (std::size_t c = 0; c < columns && n > 0; ++c)
    value[c] = curve.pawns[((c + 1) * n - 1) / columns];
  for (const ChartMark& m : curve.marks) {
    // The same shares seen from the position: 5 of 10 in 4 columns gives 5 * 4 / 10 = 2, the
    // column for 5 to 7.
    const std::size_t c =
        static_cast<std::size_t>(m.position) * columns / std::max<std::size_t>(n, 1);
    int& slot = markOfColumn[m.side == White ? 0 : 1][std::min(c, columns - 1)];
    // Relies on MoveClass values rising with severity from Good at 0, as they also index
    // markGlyph.
    slot = std::max(slot, static_cast<int>(m.moveClass));
  }
  const char* const markGlyph[] = {" ", "\u2048", "?", "\u2047"};  // ⁈ ? ⁇
  std::string out = curve.title + "\n";
  const auto marksRow = [&](int who) {
    out += who == 0 ? " W  " : " B  ";
    for (std::size_t c = 0; c < columns; ++c) out += markGlyph[markOfColumn[who][c]];
    out += '\n';
  };
  marksRow(0);
  // Drawn from the top down. A value of 2.6 fills rows 1 and 2 and half of row 3, since 2.6 >=
  // 2.5; the lower half block joins the bar beneath it.
  for (int r = Rows; r >= 1; --r) {
    out += r == Rows ? "+5 \u2502" : "   \u2502";
    for (std::size_t c = 0; c < columns; ++c) {
      const double v = value[c];
      out += v >= r ? "\u2588" : v >= r - 0.5 ? "\u2584" : " ";
    }
    out += '\n';
  }
  // The mirror image, with upper half blocks hanging from the axis: -1.5 fills row 1 and half of
  // row 2.
  for (int r = 1; r <= Rows; ++r) {
    out += r == Rows ? "-5 \u2502" : "   \u2502";
    for (std::size_t c = 0; c < columns; ++c) {
      const double v = value[c];
      out += v <= -r ? "\u2588" : v <= -(r - 0.5) ? "\u2580" : " ";
    }
    out += '\n';
  }
  marksRow(1);
  // The cast comes before the subtraction, so an empty curve gives -1 rather than a huge unsigned
  // number, and the division brings it to 0.
  const int lastNumber =
      curve.firstMoveNumber + (static_cast<int>(n) - 1 + (curve.blackFirst ? 1 : 0)) / 2;
  out += "    move " + std::to_string(curve.firstMoveNumber) + " to " +
         std::to_string(std::max(lastNumber, curve.firstMoveNumber)) + "; " +
         "\u2048 inaccuracy, ? mistake, \u2047 blunder\n";
  return out;
}

}  // namespace corvane::analyse
