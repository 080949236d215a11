/*
 * Replays a PGN game from its set-up, searches its positions on several threads and works out what
 * each move gave away. loadGame builds the game that analyseGames takes; the workers there draw
 * position numbers from one shared counter and store verdicts by game and ply. When a game's last
 * verdict is in, judgeGame compares neighbouring positions, so it needs them in ply order. A score
 * is from the side to move's view and must be negated before it is compared across a move.
 */
#include "game/analysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/full/bridge.h"
#include "engine/full/search.h"
#include "engine/full/wdl.h"
#include "notation/san.h"

namespace corvane {

namespace {

bool sameMove(Move a, Move b) {
  return a.from() == b.from() && a.to() == b.to() && a.promotionPiece() == b.promotionPiece();
}

class MoveCollector final : public PositionVisitor {
 public:
  explicit MoveCollector(std::vector<Move>& moves) : moves_(moves) {}
  void position(const Board&, int, Move move, int) override { moves_.push_back(move); }

 private:
  std::vector<Move>& moves_;
};

// The one place that speaks to the full search: a position of a game in, a
// verdict in the game's own moves out.
class PositionSearcher final : private full::Reporter {
 public:
  explicit PositionSearcher(int hashMiB) : search_(hashMiB) {}

  // Needs ply between 0 and the number of moves. Two boards replay the game in step: root is what
  // gets searched, and board turns the found line back into the game's moves.
  PositionVerdict search(const GameToAnalyse& game, int ply, const AnalysisLimits& limits) {
    Board board = game.start();
    full::Position root;
    full::positionOf(board, root);
    std::vector<full::Key> keys;
    keys.reserve(static_cast<std::size_t>(ply));
    for (int i = 0; i < ply; ++i) {
      const Move m = game.moves[static_cast<std::size_t>(i)];
      // Taken before the move is played, so keys ends with the position before root and leaves out
      // root itself: ply 3 gives the keys of plies 0, 1 and 2.
      keys.push_back(root.key());
      full::Position next;
      root.play(full::moveOf(m), next);
      root = next;
      board.makeMove(m);
      board.toggleSide();
    }
    // When the game is longer than the search accepts, the newest keys are kept, and the pointer
    // passed below skips the older ones.
    const int kept = std::min(ply, full::MaxGameKeys);

    full::Limits fl;
    std::atomic<SearchClock::time_point> deadline{NoDeadline};
    if (limits.depth > 0) fl.depth = std::min(limits.depth, full::MaxPly - 1);
    if (limits.nodes > 0) fl.nodes = limits.nodes;
    // The move time counts only when neither depth nor nodes is set. Soft and hard deadline share
    // one value, which lives here until the search returns.
    if (limits.depth <= 0 && limits.nodes <= 0) {
      deadline = fl.start + limits.moveTime;
      fl.softDeadline = &deadline;
      fl.hardDeadline = &deadline;
    }
    // Each position afresh: the same limits give the same verdict whatever
    // the order or the number of threads.
    search_.newGame();
    // Forgets the previous position's line, which would otherwise pass for this one's if no
    // iteration reports.
    lineLength_ = 0;
    const std::atomic<bool> stop{false};
    const full::Result r = search_.search(
        root, keys.data() + (keys.size() - static_cast<std::size_t>(kept)), kept, fl, stop, this);

    PositionVerdict verdict;
    verdict.depth = r.depth;
    verdict.nodes = r.nodes;
    verdict.eval.mate = full::isMateScore(r.score);
    verdict.eval.value = verdict.eval.mate ? full::mateDistance(r.score) : r.score;
    // Without a best move the line stays empty, and judgeGame then marks no move as best.
    if (r.best.isNone()) return verdict;
    // The last exact line may begin with another move than the final choice; the line is then cut
    // to that choice alone.
    if (lineLength_ == 0 || !(line_[0] == r.best)) {
      line_[0] = r.best;
      lineLength_ = 1;
    }
    for (int i = 0; i < lineLength_; ++i) {
      // legalMove reads the move against the current board, so the board must advance with the
      // line; the first move it does not find ends the line.
      const Move m = board.legalMove(full::plainMove(line_[i]));
      if (m.isNone()) break;
      verdict.line.push_back(m);
      board.makeMove(m);
      board.toggleSide();
    }
    return verdict;
  }

 private:
  // Takes exact scores of the first line and skips bounds. The length is capped at the size of
  // line_, and a later report replaces an earlier one.
  void iteration(const full::Info& info) override {
    if (info.multipv != 1 || info.bound != full::ExactBound || info.pvLength <= 0) return;
    lineLength_ = std::min(info.pvLength, full::MaxPly);
    std::copy(info.pv, info.pv + lineLength_, line_);
  }

  full::Search search_;
  full::Move line_[full::MaxPly];
  int lineLength_ = 0;
};

}  // namespace

double expectedScore(const Evaluation& eval, int material) {
  // A mate value of 0 means the side to move is already checkmated, so it scores 0.0 like any lost
  // mate.
  if (eval.mate) return eval.value > 0 ? 1.0 : 0.0;
  return full::expectedScore(eval.value, material);
}

int materialOf(const Board& board) {
  const std::string fen = board.toFen();
  // The part of the FEN before the first space holds the pieces. The string stays in a local
  // because the view points into it.
  return std::max(0, full::wdlMaterial(std::string_view(fen).substr(0, fen.find(' '))));
}

// Mate in 3 gives 1000, being checkmated gives -1000, and 1450 centipawns gives 1000, so a slip
// between two scores above the cap costs nothing.
int cappedCentipawns(const Evaluation& eval) {
  if (eval.mate) return eval.value > 0 ? LossScoreCap : -LossScoreCap;
  return std::clamp(eval.value, -LossScoreCap, LossScoreCap);
}

// Tested from the largest threshold down, each inclusive: 0.10 is a mistake, 0.07 an inaccuracy.
MoveClass classifyDrop(double drop) {
  if (drop >= BlunderDrop) return MoveClass::Blunder;
  if (drop >= MistakeDrop) return MoveClass::Mistake;
  if (drop >= InaccuracyDrop) return MoveClass::Inaccuracy;
  return MoveClass::Good;
}

Board GameToAnalyse::start() const {
  Board board;
  board.setFromFen(fen.empty() ? StartPositionFen : fen.c_str());
  return board;
}

std::string GameToAnalyse::moveName(int ply, const std::string& text) const {
  // A game that Black begins is shifted by one ply. With firstMoveNumber 12, ply 0 has index 1 and
  // reads "12... ", and ply 1 has index 2 and reads "13. ".
  const int index = ply + (blackFirst ? 1 : 0);
  const int number = firstMoveNumber + index / 2;
  return std::to_string(number) + (index % 2 == 0 ? ". " : "... ") + text;
}

std::string GameToAnalyse::tag(const std::string& name) const {
  // With duplicate tags the first one wins.
  for (const PgnTag& t : tags)
    if (t.name == name) return t.value;
  return "";
}

GameLoad loadGame(const PgnGame& pgn, int maxPlies) {
  GameLoad load;
  GameToAnalyse& game = load.game;
  game.tags = pgn.tags;
  game.fen = pgn.hasFen ? pgn.fen : "";
  game.result = pgn.result;
  if (!pgn.variant.empty()) {
    load.error = "variant \"" + pgn.variant + "\" is not chess";
    return load;
  }
  if (pgn.movesCut || static_cast<int>(pgn.moves.size()) > maxPlies) {
    load.error = "longer than " + std::to_string(maxPlies) + " plies";
    return load;
  }
  Board board;
  MoveCollector collector(game.moves);
  const ReplayOutcome outcome = replayGame(pgn, board, maxPlies, collector);
  if (outcome.kind == ReplayOutcome::BadSetUp) {
    load.error = "unusable FEN \"" + outcome.text + "\"";
    return load;
  }
  Board start = game.start();
  // Both fields must be set before the bad-move error below, since moveName numbers the move from
  // them.
  game.blackFirst = start.sideToMove == Black;
  game.firstMoveNumber = std::max(1, start.blackPlies);
  if (outcome.kind == ReplayOutcome::BadMove) {
    // Prose between games reads as a game without tags whose first word is no move.
    load.junk = pgn.tags.empty() && outcome.ply == 0 && outcome.sanError == SanError::Unreadable;
    load.error = "move " + game.moveName(outcome.ply, outcome.text) + " is " +
                 sanErrorName(outcome.sanError);
    return load;
  }
  // A game with tags but no moves is still accepted, and its one position is searched.
  if (game.moves.empty() && pgn.tags.empty()) {
    load.junk = true;
    load.error = "no moves";
    return load;
  }
  for (const Move m : game.moves) {
    // SAN depends on the position before the move, so the name is made first.
    game.sans.push_back(standardSan(m, start));
    start.makeMove(m);
    start.toggleSide();
  }
  return load;
}

// positions must hold one entry more than the moves, since move i is judged from entries i and i +
// 1.
GameAnalysis judgeGame(const GameToAnalyse& game, std::vector<PositionVerdict> positions) {
  GameAnalysis analysis;
  analysis.positions = std::move(positions);
  Board board = game.start();
  int material = materialOf(board);
  double accuracy[2] = {0, 0};
  std::int64_t loss[2] = {0, 0};
  for (std::size_t i = 0; i < game.moves.size(); ++i) {
    const Move played = game.moves[i];
    const PositionVerdict& before = analysis.positions[i];
    const PositionVerdict& after = analysis.positions[i + 1];
    MoveVerdict v;
    v.side = board.sideToMove;
    board.makeMove(played);
    board.toggleSide();
    const int materialAfter = materialOf(board);
    // A checkmated opponent (a mate in no moves) is a mate in one for the mover.
    const Evaluation afterForMover =
        after.eval.mate && after.eval.value == 0 ? Evaluation{true, 1} : after.eval.negated();
    // The search's own choice keeps a drop and loss of 0, so a difference between two separate
    // searches is not charged to the player.
    v.best = !before.line.empty() && sameMove(before.line.front(), played);
    v.expectedBefore = expectedScore(before.eval, material);
    v.expectedAfter = expectedScore(afterForMover, materialAfter);
    if (!v.best) {
      // From 0.60 to 0.48 the drop is 0.12, a mistake, with accuracy 100 * exp(-0.6), about 54.9.
      // A gain counts as 0.
      v.drop = std::max(0.0, v.expectedBefore - v.expectedAfter);
      v.lossCp = std::max(0, cappedCentipawns(before.eval) - cappedCentipawns(afterForMover));
    }
    v.moveClass = classifyDrop(v.drop);
    material = materialAfter;

    const int who = v.side == White ? 0 : 1;
    PlayerSummary& s = who == 0 ? analysis.white : analysis.black;
    ++s.moves;
    loss[who] += v.lossCp;
    accuracy[who] += 100.0 * std::exp(-AccuracyDecay * v.drop);
    s.inaccuracies += v.moveClass == MoveClass::Inaccuracy;
    s.mistakes += v.moveClass == MoveClass::Mistake;
    s.blunders += v.moveClass == MoveClass::Blunder;
    analysis.moves.push_back(v);
  }
  for (int who = 0; who < 2; ++who) {
    PlayerSummary& s = who == 0 ? analysis.white : analysis.black;
    // A side without moves keeps its defaults, which also avoids dividing by zero.
    if (s.moves == 0) continue;
    s.averageLossCp = static_cast<double>(loss[who]) / s.moves;
    s.accuracy = accuracy[who] / s.moves;
  }
  return analysis;
}

std::vector<GameAnalysis> analyseGames(const std::vector<GameToAnalyse>& games,
                                       const AnalysisSettings& settings,
                                       const AnalysisProgress& progress) {
  // Position p of the whole run is ply p - offset[g] of game g.
  std::vector<std::size_t> offset{0};
  // Games of 2 and 0 moves give offsets 0, 3, 4. Position 2 is then ply 2 of game 0, and position
  // 3 is ply 0 of game 1.
  for (const GameToAnalyse& g : games) offset.push_back(offset.back() + g.moves.size() + 1);
  const std::size_t total = offset.back();
  std::vector<std::vector<PositionVerdict>> verdicts(games.size());
  std::vector<std::size_t> left(games.size());
  for (std::size_t g = 0; g < games.size(); ++g) {
    verdicts[g].resize(games[g].moves.size() + 1);
    left[g] = games[g].moves.size() + 1;
  }
  std::vector<GameAnalysis> results(games.size());
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::size_t done = 0;
  std::size_t judged = 0;

  const auto work = [&]() {
    PositionSearcher searcher(settings.hashMiB);
    for (std::size_t p = next++; p < total; p = next++) {
      const std::size_t g =
          static_cast<std::size_t>(std::upper_bound(offset.begin(), offset.end(), p) -
                                   offset.begin()) -
          1;
      const int ply = static_cast<int>(p - offset[g]);
      // Written outside the lock: each position has its own element, and the vectors are already
      // at full size. The lock taken next makes the verdict visible to the thread that judges the
      // game.
      verdicts[g][static_cast<std::size_t>(ply)] = searcher.search(games[g], ply, settings.limits);
      std::lock_guard lock(mutex);
      --left[g];
      ++done;
      // Callbacks run with the mutex held, so a slow one holds up other workers as they finish a
      // position.
      if (progress.positionDone) progress.positionDone(done, total);
      // Games may finish out of order. If game 1 is complete before game 0, the thread that
      // completes game 0 judges both here.
      while (judged < games.size() && left[judged] == 0) {
        results[judged] = judgeGame(games[judged], std::move(verdicts[judged]));
        if (progress.gameDone) progress.gameDone(judged, results[judged]);
        ++judged;
      }
    }
  };
  // The calling thread works too, so one helper fewer is started. With no games it finds nothing
  // to do and returns.
  const int threads = std::max(1, std::min<int>(settings.threads, static_cast<int>(total)));
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  // The helpers use this function's locals by reference, so they must end before it returns.
  for (std::thread& t : helpers) t.join();
  return results;
}

}  // namespace corvane
