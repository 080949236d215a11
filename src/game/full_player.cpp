/*
 * Plays the computer's seat, and runs open-ended analysis, through the engine's shared service.
 * play hands over a job and waits, while the reporter callbacks fill best_, nodes_ and fromBook_,
 * from which it then builds its answer. The score that progress keeps outlives the search and
 * decides draw offers.
 */
#include "game/full_player.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/search_clock.h"

namespace corvane {

namespace {

// A draw is taken while the last search's score for the computer was no better than this.
constexpr int DrawAcceptCp = 0;

}  // namespace

FullPlayer::FullPlayer(const GameRecord& record, FullEngine& engine)
    : record_(record), engine_(engine) {}

// The service may still report to this object, so the search must have answered before it goes.
FullPlayer::~FullPlayer() { engine_.service().stop(); }

void FullPlayer::setDepth(int depth) {
  depth_ = std::clamp(depth, MinDepthSetting, MaxDepthSetting);
  // From now on the depth also limits timed searches, which otherwise run on the clock alone.
  depthCapped_ = true;
}

void FullPlayer::setHashMiB(int mib) {
  // The engine may be changed only while no search runs.
  engine_.service().stop();
  engine_.full().setHashMiB(std::clamp(mib, full::MinHashMiB, full::MaxHashMiB));
}

void FullPlayer::setThreads(int count) {
  engine_.service().stop();
  engine_.full().setThreads(std::clamp(count, 1, full::MaxThreads));
}

void FullPlayer::newGame() {
  engine_.service().stop();
  engine_.full().newGame();
  // A score of 0 means that a draw offered before the first search is accepted.
  lastScore_ = 0;
  lastMate_ = false;
}

bool FullPlayer::acceptsDraw(int) const {
  // A mate score is a distance whose sign tells who mates, so a draw is taken when the computer is
  // being mated; otherwise -20 accepts and 35 declines.
  return lastMate_ ? lastScore_ < 0 : lastScore_ <= DrawAcceptCp;
}

SearchJob FullPlayer::jobFor(const Board& board) const {
  SearchJob job;
  // The game from its start, so the search sees its repetitions; a board
  // that the record does not lead to is searched on its own.
  Board setUp;
  setUp.setFromFen(record_.setUp != 0 ? record_.setupFen.c_str() : "D");
  const MoveList& played = record_.history.moves;
  std::vector<Move> moves(played.entries, played.entries + played.count);
  // The one replay of the game on a board for this search.
  Board root = playedFrom(setUp, moves);
  // Compared by FEN, since the caller's board may differ from the record's end.
  if (root.toFen() == board.toFen()) {
    job.setUp = setUp;
    job.moves = std::move(moves);
    job.root = root;
  } else {
    job.setUp = board;
    job.root = board;
  }
  return job;
}

ComputerMove FullPlayer::play(Board& board) {
  engine_.service().stop();
  SearchJob job = jobFor(board);
  SearchLimits& limits = job.limits;
  const int us = SearchLimits::clockIndex(board.sideToMove);
  const PlayerClock& c = clock_;
  const std::int64_t left = c.ownMs != NoClock ? c.ownMs : c.baseMs;
  const bool timed = c.moveTimeMs >= 0 || left != NoClock;
  if (c.moveTimeMs >= 0) {
    limits.moveTime = c.moveTimeMs;
  } else if (left != NoClock) {
    limits.time[us] = left;
    limits.increment[us] = c.incrementMs;
    if (c.movesPerSession > 0) {
      // The history counts both sides' plies. With 40 moves per session and 95 plies, 47 moves are
      // made, 7 of them in this session, leaving 33; after exactly 40 moves the count starts again
      // at 40.
      const int movesMade = record_.history.moves.count / 2;
      limits.movesToGo = c.movesPerSession - movesMade % c.movesPerSession;
    }
  }
  // Without a clock the depth is what ends the search.
  if (!timed || depthCapped_) limits.depth = depth_;
  limits.useBook = useBook_;
  // Cleared before the start, because the callbacks may come as soon as the job runs.
  best_ = PlainMove();
  nodes_ = 0;
  fromBook_ = false;
  const auto started = SearchClock::now();
  engine_.service().start(std::move(job), *this);
  // Returns after the answer is reported, so the fields read below are complete.
  engine_.service().waitIdle();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(SearchClock::now() - started);
  ComputerMove answer;
  // The search's answer becomes the game's move here, once.
  answer.move = board.legalMove(best_);
  answer.timeUsedMs = static_cast<int>(elapsed.count());
  answer.nodes = fromBook_ ? -1 : nodes_;
  return answer;
}

void FullPlayer::startAnalysis(const Board& board) {
  engine_.service().stop();
  // The legality check makes and unmakes moves, so it works on a copy.
  Board scratch = board;
  MoveList legal;
  if (scratch.sideToMove == NoGame) return;
  scratch.legalMoves(scratch.sideToMove, legal);
  if (legal.count == 0) return;
  SearchJob job = jobFor(board);
  // The answer is held until stopAnalysis or another call stops the search.
  job.limits.infinite = true;
  job.limits.useBook = false;
  engine_.service().start(std::move(job), *this);
}

void FullPlayer::stopAnalysis() { engine_.service().stop(); }

void FullPlayer::progress(const SearchProgress& report) {
  // Nodes are counted even from reports that the next line drops, and a lower count does not
  // replace a higher one.
  nodes_ = std::max(nodes_, report.nodes);
  if (report.multiPV != 1 || report.bound != ScoreBound::Exact || report.pv.empty()) return;
  lastScore_ = report.score;
  lastMate_ = report.mate;
  if (listener_) listener_->thinking(report);
}

void FullPlayer::bookMove(PlainMove) { fromBook_ = true; }

void FullPlayer::bestMove(PlainMove best, PlainMove) { best_ = best; }

}  // namespace corvane
