#include "engine/full/backend.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/full/bridge.h"
#include "engine/full/chess960.h"

namespace corvane::full {

namespace {

// A root line of the deepest finished iteration, kept for a limited search's choice.
struct KeptLine {
  Info info;
  Move pv[MaxPly];
};

// Passes on the full search's lines as plain moves, only those the interface
// asked for, and keeps the finished iteration's lines.
class LineReporter final : public Reporter {
 public:
  // root: the position searched; kingTakesRook: castling is written as in Chess960.
  LineReporter(SearchReporter& out, int shownLines, const Position& root, bool kingTakesRook)
      : out_(out), shownLines_(shownLines), root_(root), kingTakesRook_(kingTakesRook) {}

  std::span<const KeptLine> kept() const {
    return std::span<const KeptLine>(kept_, static_cast<std::size_t>(keptCount_));
  }

  void iteration(const Info& info) override {
    if (info.bound == ExactBound && info.pvLength > 0 && info.multipv <= StrengthLines) {
      if (info.depth != keptDepth_) {
        keptDepth_ = info.depth;
        keptCount_ = 0;
      }
      if (info.multipv == keptCount_ + 1) {
        KeptLine& k = kept_[keptCount_++];
        k.info = info;
        k.info.pvLength = std::min(info.pvLength, MaxPly);
        std::copy(info.pv, info.pv + k.info.pvLength, k.pv);
        k.info.pv = k.pv;
      }
    }
    if (info.multipv <= shownLines_) show(info);
  }

  // A kept line shown again as the first: the line a limited search plays.
  void showAsFirst(const KeptLine& line) {
    Info info = line.info;
    info.multipv = 1;
    show(info);
  }

 private:
  void show(const Info& info) {
    // The line's moves were played by the search: each is legal after the last.
    const int count = std::min(info.pvLength, MaxPly);
    for (int i = 0; i < count; ++i) line_[i] = plainMoveIn(root_, info.pv[i], kingTakesRook_);
    SearchProgress p;
    p.depth = info.depth;
    p.selDepth = info.seldepth;
    p.multiPV = info.multipv;
    p.mate = isMateScore(info.score);
    p.score = p.mate ? mateDistance(info.score) : info.score;
    p.bound = info.bound == LowerBound   ? ScoreBound::Lower
              : info.bound == UpperBound ? ScoreBound::Upper
                                         : ScoreBound::Exact;
    p.nodes = info.nodes;
    p.elapsed = info.elapsed;
    p.hashFull = info.hashfull;
    p.pv = std::span<const PlainMove>(line_, static_cast<std::size_t>(count));
    out_.progress(p);
  }

  SearchReporter& out_;
  int shownLines_;
  const Position& root_;
  bool kingTakesRook_;
  PlainMove line_[MaxPly];
  KeptLine kept_[StrengthLines];
  int keptCount_ = 0;
  int keptDepth_ = 0;
};

// A limited search's answer waits for the share of the clock a search would
// take, idle (no CPU spent) and ended at once by stop.
void idleUntilSoftDeadline(const SearchControl& control) {
  constexpr std::chrono::milliseconds Nap{2};
  while (!control.stopped()) {
    const SearchClock::time_point soft = control.softDeadline.load(std::memory_order_relaxed);
    if (!control.pondering.load(std::memory_order_relaxed) &&
        (soft == NoDeadline || SearchClock::now() >= soft))
      return;
    std::this_thread::sleep_for(Nap);
  }
}

// Whether m is a legal move of pos (a reply taken from the table may not be).
bool isLegalIn(const Position& pos, Move m) {
  MoveList legal;
  pos.generateLegal(legal);
  for (int i = 0; i < legal.count; ++i) {
    if (legal.moves[i] == m) return true;
  }
  return false;
}

// A seed for one position: the same position and seed draw the same.
std::uint64_t positionSeed(std::uint64_t seed, Key key) {
  std::uint64_t z = seed ^ (key * 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 31)) * 0xBF58476D1CE4E5B9ULL;
  return z ^ (z >> 29);
}

}  // namespace

void Backend::setStrength(std::optional<int> elo) {
  strength_.reset();
  if (elo) strength_ = strengthLevel(*elo);
}

SearchOutcome Backend::run(const SearchJob& job, const SearchControl& control,
                           SearchReporter& reporter) {
  const SearchLimits& limits = job.limits;
  Position pos;
  std::vector<Key> keys;
  if (!rootOf(job, pos, keys)) return {};
  const int kept = static_cast<int>(std::min<std::size_t>(keys.size(), MaxGameKeys));

  Limits fl;
  fl.start = control.started;
  if (limits.depth > 0) fl.depth = std::min(limits.depth, MaxPly - 1);
  if (limits.nodes >= 0) fl.nodes = std::max<std::int64_t>(limits.nodes, 1);
  fl.multiPV = std::clamp(limits.multiPV, 1, MaxMultiPV);
  const int shownLines = fl.multiPV;
  if (strength_) {
    fl.nodes = std::min(fl.nodes, std::max<std::int64_t>(strength_->nodes, 1));
    // A level that never settles for a worse move needs no other lines.
    if (strength_->temperatureCp > 0) fl.multiPV = std::max(fl.multiPV, StrengthLines);
  }
  fl.mate = limits.mate;
  MoveList legal;
  pos.generateLegal(legal);
  // searchmoves: the full moves of the plain ones named.
  Move named[MaxFullMoves];
  int namedCount = 0;
  for (int i = 0; i < legal.count; ++i) {
    const auto& wanted = limits.searchMoves;
    if (std::find(wanted.begin(), wanted.end(), plainMove(legal.moves[i])) != wanted.end())
      named[namedCount++] = legal.moves[i];
  }
  fl.rootMoves = named;
  fl.rootMoveCount = namedCount;
  const int choices = namedCount > 0 ? namedCount : legal.count;
  // On the clock, a single legal move needs no thought: one iteration shows its line.
  const bool timed = control.budget.has_value() || limits.moveTime >= 0;
  if (choices == 1 && timed && !limits.infinite) fl.depth = 1;
  fl.softDeadline = &control.softDeadline;
  fl.hardDeadline = &control.hardDeadline;
  // A clock's share stretches with the search's doubts; movetime is exact.
  if (control.budget && limits.moveTime < 0) fl.softSpan = control.budget->soft;

  const bool kingTakesRook = job.chess960.has_value();
  LineReporter lines(reporter, shownLines, pos, kingTakesRook);
  const Result r =
      search_.search(pos, keys.data() + (keys.size() - kept), kept, fl, control.stop, &lines);
  if (r.best.isNone()) {
    SearchProgress none;
    none.mate = pos.inCheck();
    reporter.progress(none);
    return {};
  }
  Move chosen = r.best;
  Move reply = r.ponder;
  if (strength_ && lines.kept().size() > 1) {
    StrengthLine scores[StrengthLines];
    std::size_t count = 0;
    for (const KeptLine& line : lines.kept()) scores[count++].score = line.info.score;
    const int pick = chooseStrengthLine(std::span<const StrengthLine>(scores, count), *strength_,
                                        positionSeed(strengthSeed_, pos.key()));
    // The first line stays the search's own best, which may come from a deeper, unfinished
    // iteration.
    if (pick > 0) {
      const KeptLine& line = lines.kept()[static_cast<std::size_t>(pick)];
      chosen = line.pv[0];
      reply = line.info.pvLength > 1 ? line.pv[1] : Move();
      lines.showAsFirst(line);
    }
  }
  // A level's few nodes take a moment: it answers when a search of its clock would.
  if (strength_ && choices > 1) idleUntilSoftDeadline(control);
  PlainMove ponder;
  if (reply) {
    Position after;
    pos.play(chosen, after);
    if (isLegalIn(after, reply)) ponder = plainMoveIn(pos, reply, kingTakesRook);
  }
  return {plainMoveIn(pos, chosen, kingTakesRook), ponder};
}

}  // namespace corvane::full
