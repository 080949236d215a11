#include "engine/classic/backend.h"

#include <algorithm>

#include "engine/classic/deepening.h"

namespace corvane {

namespace {

constexpr int CentipawnsPerPawn = 100;

// Mates are counted in moves, everything else in centipawns; line holds the
// report's one move.
SearchProgress progressOf(const DepthResult& d, PlainMove& line) {
  line = plainOf(d.move);
  SearchProgress report;
  report.depth = d.depth;
  report.mate = d.mateIn != 0;
  report.score = report.mate ? d.mateIn : d.score * CentipawnsPerPawn / pieceValue[Pawn];
  report.nodes = d.nodes;
  report.elapsed = d.elapsed;
  report.pv = std::span<const PlainMove>(&line, 1);
  return report;
}

}  // namespace

SearchOutcome FixedDepthBackend::run(const SearchJob& job, const SearchControl& control,
                                     SearchReporter& reporter) {
  const SearchLimits& limits = job.limits;
  const Board& root = job.root;
  DeepeningPlan plan;
  plan.maxDepth = limits.depth > 0 ? limits.depth : MaxSearchPly;
  if (limits.mate > 0) plan.maxDepth = std::min(plan.maxDepth, 2 * limits.mate);
  // A depth asked for is searched whole; otherwise a mate found is the answer.
  plan.stopAtMate = limits.depth == 0;
  if (limits.nodes >= 0) plan.nodeLimit = limits.nodes;
  plan.softDeadline = &control.softDeadline;
  plan.hardDeadline = &control.hardDeadline;
  const DepthResult result =
      deepen(search_, board_, root, plan, control.stop, [&](const DepthResult& d) {
        PlainMove line;
        reporter.progress(progressOf(d, line));
      });
  if (result.depth == 0) {
    SearchProgress none;
    none.mate = result.score == MatedScore;
    reporter.progress(none);
    return {};
  }
  return {plainOf(result.move), PlainMove()};
}

}  // namespace corvane
