/*
 * Runs one search job on the full search: converts the job's set-up and moves into its position,
 * sets its limits and converts its answer back. run tries the book first, then replays the game,
 * searches, and returns the best move with a ponder move. Meanwhile LineReporter passes each
 * iteration on as a SearchProgress. timeBudget and fullClockBudget turn the clock into soft and
 * hard limits in milliseconds.
 */
#include "engine/full_backend.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

using full::FMove;
using full::Position;

// Moves still to play when the interface does not say.
constexpr int FullAssumedMovesToGo = 25;
// The most of the clock one move may take, and how far past its share.
constexpr int HardShareOfClockPercent = 75;
constexpr int FullHardShareFactor = 5;
constexpr int IncrementUsedPercent = 75;
constexpr std::int64_t MicrosPerMilli = 1000;

// Turns the full search's lines into Corvane moves on the job's board.
class LineReporter final : public full::FullReporter {
 public:
  LineReporter(const Board& root, SearchReporter& out) : root_(root), out_(out) {}

  void iteration(const full::FullInfo& info) override {
    // Each move is converted on the board it is played from, so the line is replayed on a copy of
    // the root and cut at the first move that does not convert.
    Board board = root_;
    int count = 0;
    for (int i = 0; i < info.pvLength && count < full::MaxPly; ++i) {
      const Move m = Position::toBoardMove(info.pv[i], board);
      if (m.isNone()) break;
      line_[count++] = m;
      board.makeMove(m);
      board.toggleSide();
    }
    SearchProgress p;
    p.depth = info.depth;
    p.selDepth = info.seldepth;
    p.multiPV = info.multipv;
    p.mate = full::isMateScore(info.score);
    p.score = p.mate ? full::mateDistance(info.score) : info.score;
    p.bound = info.bound == full::LowerBound   ? ScoreBound::Lower
              : info.bound == full::UpperBound ? ScoreBound::Upper
                                               : ScoreBound::Exact;
    p.nodes = info.nodes;
    p.micros = info.micros;
    p.hashFull = info.hashfull;
    // The span points into line_, which the next iteration overwrites: a reporter that keeps the
    // line must copy it.
    p.pv = std::span<const Move>(line_, static_cast<std::size_t>(count));
    out_.progress(p);
  }

 private:
  const Board& root_;
  SearchReporter& out_;
  Move line_[full::MaxPly];
};

}  // namespace

// With 60,000 ms left, a 1,000 ms increment, no movesToGo and no overhead, the share is 60000 / 25
// + 750 = 3150 ms, the soft limit; the hard limit is the smaller of 45000 and 5 * 3150 = 15750.
TimeBudget fullClockBudget(std::int64_t timeLeftMs, std::int64_t incrementMs, int movesToGo,
                           std::int64_t overheadMs) {
  const std::int64_t usable = std::max<std::int64_t>(timeLeftMs - overheadMs, 1);
  const std::int64_t moves =
      movesToGo > 0 ? std::min(movesToGo, 2 * FullAssumedMovesToGo) : FullAssumedMovesToGo;
  const std::int64_t increment = std::max<std::int64_t>(incrementMs, 0);
  TimeBudget budget;
  budget.hardMs =
      std::min(usable * HardShareOfClockPercent / 100,
               (usable / moves + increment * IncrementUsedPercent / 100) * FullHardShareFactor);
  // With few moves to go the clock's cap decides: 10,000 ms usable for one move give a hard limit
  // of 7500, and the soft one is cut to it.
  budget.softMs = std::min(usable / moves + increment * IncrementUsedPercent / 100, budget.hardMs);
  budget.softMs = std::max<std::int64_t>(budget.softMs, 1);
  budget.hardMs = std::max<std::int64_t>(budget.hardMs, 1);
  return budget;
}

std::optional<TimeBudget> FullBackend::timeBudget(const SearchJob& job) const {
  const SearchLimits& limits = job.limits;
  const int us = SearchLimits::clockIndex(job.sideToMove());
  const bool clock = limits.time[us] != NoClock;
  if (limits.infinite || (!clock && limits.moveTime < 0)) return std::nullopt;
  TimeBudget budget{NoDeadline, NoDeadline};
  if (clock) {
    budget = fullClockBudget(limits.time[us], limits.increment[us], limits.movesToGo, overheadMs_);
  }
  // Beside a clock, movetime can only lower the limits. At most half of it goes to overhead:
  // movetime 20 with an overhead of 50 stops at 10 ms.
  if (limits.moveTime >= 0) {
    // The interface counts its pipes in the move's time too.
    const std::int64_t stopMs = limits.moveTime - std::min(overheadMs_, limits.moveTime / 2);
    budget.hardMs = std::min(budget.hardMs, stopMs);
    budget.softMs = std::min(budget.softMs, stopMs);
  }
  return budget;
}

SearchOutcome FullBackend::run(const SearchJob& job, const SearchControl& control,
                               SearchReporter& reporter) {
  const SearchLimits& limits = job.limits;
  Board root = job.root();
  // A held search plays no book move: its answer is for a position still to come.
  if (book_ && limits.useBook && !limits.infinite && !limits.ponder) {
    const Move word = book_->lookup(root, root.sideToMove);
    if (word) {
      MoveList legal;
      Board copy = root;
      copy.legalMoves(copy.sideToMove, legal);
      for (const Move m : legal) {
        // The book's word is matched by squares and promotion, and the generated legal move is
        // returned; without a match the search goes on.
        if (m.from() == word.from() && m.to() == word.to() &&
            m.promotionPiece() == word.promotionPiece()) {
          reporter.bookMove(m);
          return {m, Move()};
        }
      }
    }
  }
  // The game's positions before the root, for repetitions.
  Position pos;
  if (!pos.setFrom(job.setUp)) return {};
  std::vector<full::Key> keys;
  keys.reserve(job.moves.size());
  for (const Move m : job.moves) {
    // The key is taken before the move is played, so three moves give the keys of the three
    // positions before them; the position to search is passed separately as pos.
    keys.push_back(pos.key());
    Position next;
    pos.play(Position::fromBoardMove(m), next);
    pos = next;
  }
  // When the game is longer than MaxGameKeys, the pointer passed to the search skips the oldest
  // keys.
  const int kept = static_cast<int>(std::min<std::size_t>(keys.size(), full::MaxGameKeys));

  full::FullLimits fl;
  fl.start = control.started;
  if (limits.depth > 0) fl.depth = std::min(limits.depth, full::MaxPly - 1);
  if (limits.nodes >= 0) fl.nodes = std::max<std::int64_t>(limits.nodes, 1);
  fl.multiPV = std::clamp(limits.multiPV, 1, full::MaxMultiPV);
  fl.mate = limits.mate;
  fl.softDeadline = &control.softDeadline;
  fl.hardDeadline = &control.hardDeadline;
  const std::optional<TimeBudget> budget = timeBudget(job);
  // A clock's share stretches with the search's doubts; movetime is exact.
  if (budget && limits.moveTime < 0) fl.softSpanMicros = budget->softMs * MicrosPerMilli;

  LineReporter lines(root, reporter);
  const full::FullResult r =
      search_.search(pos, keys.data() + (keys.size() - kept), kept, fl, control.stop, &lines);
  if (r.best.isNone()) {
    // With no move to return, the report's mate flag is set if the side to move is in check, and
    // the outcome stays empty.
    SearchProgress none;
    none.mate = pos.inCheck();
    reporter.progress(none);
    return {};
  }
  const Move best = Position::toBoardMove(r.best, root);
  Move ponder;
  if (r.ponder && best) {
    // The ponder move answers best, so it is converted on the board after best.
    Board after = root;
    after.makeMove(best);
    after.toggleSide();
    ponder = Position::toBoardMove(r.ponder, after);
  }
  return {best, ponder};
}

}  // namespace corvane
