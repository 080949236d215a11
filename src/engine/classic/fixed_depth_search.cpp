// The fixed-depth search: alpha-beta with history ordering, every trial move
// made and unmade on the board.
//
// The frontier (remaining depth 1) takes a path of its own. The leaves, most
// of the tree, all hang from it, so its cost per move is the search's cost;
// and a leaf is scored from the move and its parent's evaluation parts, so no
// leaf changes the history and none needs the board. There the generator
// writes each move's packed ordering key beside it, one vector scan picks the
// next move, and a plainly legal move (pins and checks, board/king_lines.h) is
// scored without being made.
#include "engine/classic/fixed_depth_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "board/generate.h"
#include "board/king_lines.h"
#include "board/processor.h"
#include "engine/classic/clearteam.h"
#include "engine/classic/evaluate.h"
#include "engine/classic/move_ordering.h"

namespace corvane {

using namespace ordering;

namespace {

// Makes m, tests the mover's king, unmakes m.
inline bool makesIllegal(Board& board, Move m, int side) {
  board.makeMove(m);
  const bool illegal = board.inCheck(side) != 0;
  board.unmakeMove(m);
  return illegal;
}

int elapsedMs(std::chrono::steady_clock::time_point start,
              std::chrono::steady_clock::time_point end) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

}  // namespace

// Where a frontier node's moves are generated: each move with its packed key
// (ordering score above list position). Unchecked, the caller has made sure
// that every piece's moves fit. The engine and a count, no more: small enough
// to stay in registers across the generator.
template <bool Checked>
struct FixedDepthSearch::KeyedSink {
  FixedDepthSearch* engine;
  std::ptrdiff_t n;  // full width: no padding for the compiler to carry along

  void put(Move m, int score) {
    if (Checked && n == MaxMoves) return;
    engine->moveLists_[1].entries[n] = m;
    engine->frontierKeys_[n] = packedKey(score, n);
    ++n;
  }
  void quiet(Move m) { put(m, engine->historyTable_[m.fromTo()]); }
  void capture(Move m) { put(m, CaptureScores.score[m.capturedAndMoverType()]); }
  void quietPromotion(Move m) { put(m, QuietPromotionScore); }
};

FixedDepthSearch::FixedDepthSearch() : sse41_(processorFeatures().sse41) {
  fillFixedScores(historyTable_);
  clearHistory();
}

void FixedDepthSearch::allowProcessorExtensions(bool allowed) {
  sse41_ = allowed && processorFeatures().sse41;
}

void FixedDepthSearch::clearHistory() {
  // A team sized to the work: no thread is started for a clear this small.
#pragma omp parallel for schedule(static) \
    num_threads(historyClearTeam(HistorySize * sizeof(std::int32_t)))
  for (int i = 0; i < HistorySize; ++i) historyTable_[i] = 0;
  historyWide_ = false;
}

void FixedDepthSearch::reset() {
  clearHistory();
  nodeCount_ = 0;
  bestMove_ = Move();
}

void FixedDepthSearch::addHistory(Move m, int depth) {
  const std::int32_t increment = std::int32_t{1} << (maxDepth_ - depth);
  std::int32_t& counter = historyTable_[m.fromTo()];
  counter = counter > std::numeric_limits<std::int32_t>::max() - increment
                ? std::numeric_limits<std::int32_t>::max()
                : counter + increment;
  if (counter >= (1 << PackedScoreBits)) historyWide_ = true;
}

// Out of line and cold: the search only pays for the comparison that leads here.
[[gnu::cold, gnu::noinline]] bool FixedDepthSearch::limitReached() {
  if (!stopped_ && nodeCount_ < nodeLimit_ &&
      (stopFlag_ == nullptr || !stopFlag_->load(std::memory_order_relaxed))) {
    nextPoll_ = std::min(nodeCount_ + LimitPollInterval, nodeLimit_);
    return false;
  }
  stopped_ = true;
  nextPoll_ = 0;  // every node from here on returns at once
  return true;
}

void FixedDepthSearch::armLimits() {
  stopped_ = false;
  const bool limited = stopFlag_ != nullptr || nodeLimit_ != NoNodeLimit;
  nextPoll_ = limited ? std::min(LimitPollInterval, nodeLimit_) : NoNodeLimit;
}

void FixedDepthSearch::begin(Board& board, const FixedSearchRequest& request) {
  board_ = &board;
  maxDepth_ = std::clamp(request.depth, 1, MaxSearchPly);
  stopFlag_ = request.stop;
  nodeLimit_ = request.nodeLimit;
  armLimits();
}

Move FixedDepthSearch::chooseMove(Board& board, const FixedSearchRequest& request) {
  using Clock = std::chrono::steady_clock;
  const int side = board.sideToMove;
  clearHistory();
  nodeCount_ = 0;
  bestMove_ = Move();
  rootScore_ = 0;
  begin(board, request);
  if (side != White && side != Black) return Move();
  evaluator_.prepare(board);
  const auto start = Clock::now();
  rootScore_ = search(side, maxDepth_, -RootWindow, RootWindow, evaluator_.base(*board_));
  timeUsed_ = elapsedMs(start, Clock::now());
  return bestMove_;
}

int FixedDepthSearch::alphaBeta(Board& board, const FixedSearchRequest& request, int side,
                                int depth, int alpha, int beta) {
  begin(board, request);
  // Beyond maxDepth the history increment 2^(maxDepth - depth) would not exist.
  const int remaining = depth < 0 ? 0 : depth > maxDepth_ ? maxDepth_ : depth;
  return search(side, remaining, alpha, beta, evaluator_.base(*board_));
}

int FixedDepthSearch::search(int side, int depth, int alpha, int beta, const EvaluationBase& base) {
  if (nodeCount_ >= nextPoll_ && limitReached()) [[unlikely]]
    return 0;
  if (depth == 1) return searchFrontier(side, alpha, beta, base);
  ++nodeCount_;
  if (depth == 0) return side == Black ? -base.total() : base.total();
  Board& board = *board_;
  MoveList& list = moveLists_[depth];
  list.count = 0;
  board.generate(side, list);
  const int n = list.count;
  const bool inCheck = board.inCheck(side) != 0;
  if (n == 0) return inCheck ? MatedScore : StalemateScore;
  const int other = opponentOf(side);
  const int king = board.kingSquare(side);
  // Where each move's score is read, found once: the counters themselves are
  // read afresh at every selection, since the searches below change them.
  std::uint32_t sources[MaxMoves];
  for (int j = 0; j < n; ++j) sources[j] = scoreSource(list.entries[j]);
  for (int i = n - 1; i >= 0; --i) {
    if (i >= n - SelectedMoves && i > 0) selectBest(list.entries, sources, i, historyTable_);
    const Move m = list.entries[i];
    board.makeMove(m);
    if (mayExposeKing(board, m, inCheck, king) && board.inCheck(side)) {
      board.unmakeMove(m);
      --list.count;
      continue;
    }
    const int score = -search(other, depth - 1, -beta, -alpha, evaluator_.afterMove(base, m));
    board.unmakeMove(m);
    if (score > alpha) {
      alpha = score;
      if (depth == maxDepth_) bestMove_ = m;
    }
    if (alpha >= beta) {
      addHistory(m, depth);
      return beta;
    }
  }
  if (list.count > 0) return alpha;
  return inCheck ? MatedScore : StalemateScore;
}

// The same node as search at remaining depth 1, with its leaves scored from the
// move and the node's evaluation parts. No leaf can change the history, so the
// ordering scores are taken once.
int FixedDepthSearch::searchFrontier(int side, int alpha, int beta, const EvaluationBase& base) {
  ++nodeCount_;
  Board& board = *board_;
  MoveList& list = moveLists_[1];
  Move* moves = list.entries;
  // Ordering keys: the score above the list position, so that one maximum finds
  // the best score at its highest position; the generator writes them beside the
  // moves. Once a history counter has reached 2^22 the scores no longer leave
  // room for the position: the moves then take the plain two-step scan.
  std::int32_t* const keys = frontierKeys_;
  const bool packed = !historyWide_;
  int n = 0;
  if (packed && (side == White || side == Black)) {
    if (board.hasRoomForEveryPiece(side)) {
      n = static_cast<int>(generateMoves(board, side, KeyedSink<false>{this, 0}).n);
    } else {
      n = static_cast<int>(generateMoves(board, side, KeyedSink<true>{this, 0}).n);
    }
  } else if (!packed) {
    list.count = 0;
    board.generate(side, list);
    n = list.count;
    for (int j = 0; j < n; ++j) keys[j] = orderingScore(moves[j], historyTable_);
  }
  list.count = n;
  for (int j = n; j < n + KeyBlock; ++j) keys[j] = 0;
  const bool inCheck = board.inCheck(side) != 0;
  if (n == 0) return inCheck ? MatedScore : StalemateScore;
  const int king = board.kingSquare(side);
  const bool kingKnown = board.pieces[board.kingEntry(side)].code == side + King;
  const std::uint64_t pinned = pinnedPieces(board, side, king);
  const std::uint64_t checkEnding =
      inCheck && kingKnown ? checkEndingSquares(board, side, king) : 0;
  const bool root = maxDepth_ == 1;
  for (int i = n - 1; i >= 0; --i) {
    if (i >= n - SelectedMoves && i > 0) selectByKey(moves, keys, i, packed, sse41_);
    const Move m = moves[i];
    // A leaf is scored from the move alone, so a move that is plainly legal is
    // not made; a capture still gets the table re-entry its unmake would cause.
    // A king's step is tested on its destination the same way, check or not
    // (when it is the king that the check test looks at).
    bool illegal;
    if (m.captured() == King || m.isEnPassant() || m.isCastle()) {
      illegal = makesIllegal(board, m, side);
    } else if (m.moverType() == King && kingKnown && m.from() == king) {
      illegal = board.attackedAfterKingStep(m.from(), m.to(), side) != 0;
      if (m.captured() != 0) board.reenterCaptured(m.to());
    } else if (m.moverType() != King && !inCheck &&
               ((pinned & boardtables::squareBit(m.from())) == 0 ||
                !mayExposeKingBeforeMake(board, m, king))) {
      illegal = false;
      if (m.captured() != 0) board.reenterCaptured(m.to());
    } else if (m.moverType() != King && inCheck && kingKnown &&
               (pinned & boardtables::squareBit(m.from())) == 0) {
      // In check: a piece that shields nothing ends the check or leaves it.
      illegal = (checkEnding & boardtables::squareBit(m.to())) == 0;
      if (m.captured() != 0) board.reenterCaptured(m.to());
    } else {
      illegal = makesIllegal(board, m, side);
    }
    if (illegal) {
      --list.count;
      continue;
    }
    ++nodeCount_;  // the leaf
    const int leaf = evaluator_.totalAfter(base, m);
    const int score = side == Black ? -leaf : leaf;
    if (score > alpha) {
      alpha = score;
      if (root) bestMove_ = m;
    }
    if (alpha >= beta) {
      addHistory(m, 1);
      return beta;
    }
  }
  if (list.count > 0) return alpha;
  return inCheck ? MatedScore : StalemateScore;
}

}  // namespace corvane
