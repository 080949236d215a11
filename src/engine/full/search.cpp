#include "engine/full/search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/full/history.h"
#include "engine/full/move_picker.h"
#include "engine/full/parameters.h"
#include "engine/full/time_manager.h"

namespace corvane::full {

namespace {

constexpr int PollInterval = 1024;  // nodes between looks at the clock and the stop flag
// Iterations past a mate's distance in plies after which it counts as proven.
constexpr int MateProofPlies = 6;

int lateMoveLimit(int depth, bool improving) {
  return (LateMoveBase + depth * depth) / (improving ? 1 : 2);
}

// Late-move reductions by depth and move number.
struct ReductionTable {
  std::int8_t r[MaxPly][MaxFullMoves];
  int base = ReductionBase;  // the constants it was built with
  int divisor = ReductionDivisor;
  ReductionTable() {
    for (int d = 0; d < MaxPly; ++d) {
      for (int m = 0; m < MaxFullMoves; ++m) {
        r[d][m] =
            d == 0 || m == 0
                ? 0
                : static_cast<std::int8_t>(ReductionBase / 100.0 +
                                           std::log(d) * std::log(m) / (ReductionDivisor / 100.0));
      }
    }
  }
};
#ifndef CORVANE_TUNE
const ReductionTable Reductions;
#endif

}  // namespace

struct StackEntry {
  Move move;
  int piece = 0;
  int staticEval = 0;
  Move killers[2];
  Move excluded;  // the move a singular test searches without
  ContinuationTable* continuation = nullptr;
  int sinceNull = 0;  // plies since the last null move (or since the root's history began)
};

struct RootMove {
  Move move;
  int score = -Infinite;
  int previousScore = -Infinite;
  int seldepth = 0;
  Move pv[MaxPly];
  int pvLength = 0;
  std::int64_t nodes = 0;  // spent below this move, over the whole search
};

// Everything one thread needs to search: positions, keys and stacks per ply,
// and the ordering statistics it learns.
struct SearchWorker {
  // --- shared, set for each search
  TranspositionTable* tt = nullptr;
  const std::atomic<bool>* stop = nullptr;
  // Raised by the main thread when it has finished: the helpers end too.
  const std::atomic<bool>* helpersDone = nullptr;
  const Limits* limits = nullptr;
  // Every worker of the search, for the summed node count (the main thread's).
  std::unique_ptr<SearchWorker>* team = nullptr;
  int teamSize = 1;
  int index = 0;  // 0: the main thread, which decides and reports
  bool stopped = false;
  std::int64_t nodes = 0;
  std::atomic<std::int64_t> publishedNodes{0};  // nodes, as other threads may read them
  // The last iteration this worker finished: its depth, move, score and reply.
  int completedDepth = 0;
  Move completedMove;
  Move completedPonder;
  int completedScore = -Infinite;
  std::int64_t nextPoll = 0;
  int seldepth = 0;
  int rootDepth = 0;
  int historyBase = 0;  // index of the root's key in keys

  Network network;
  Position positions[MaxPly + 2];
  LazyAccumulators<MaxPly + 2> accumulators;  // the network's sums of each ply's position
  Key keys[MaxGameKeys + MaxPly + 2];
  static constexpr int StackOffset = 2;  // stack[ply + StackOffset]: entries before the root
  StackEntry stack[MaxPly + 2 + StackOffset];
  Move pv[MaxPly + 1][MaxPly + 1];
  int pvLength[MaxPly + 1] = {};
  RootMove rootMoves[MaxFullMoves];
  int rootCount = 0;
  int pvIndex = 0;
  // The deepest depth reported and the move of its first line there (none
  // while that depth has no first line yet).
  int shownDepth = 0;
  Move shownFirst;

  Histories histories;
#ifdef CORVANE_TUNE
  // The formula's constants may change between searches: prepare() rebuilds it then.
  ReductionTable reductionTable;
  const ReductionTable& reductions() const { return reductionTable; }
#else
  static const ReductionTable& reductions() { return Reductions; }
#endif

  std::chrono::microseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(SearchClock::now() -
                                                                 limits->start);
  }

  std::int64_t teamNodes() const {
    std::int64_t total = nodes;
    for (int i = 1; i < teamSize; ++i)
      total += team[i]->publishedNodes.load(std::memory_order_relaxed);
    return total;
  }

  // True once the search must end: the stop flag, the node budget or the hard limit.
  bool checkLimits() {
    if (stopped) return true;
    if (nodes >= limits->nodes) return stopped = true;
    if (nodes < nextPoll) return false;
    nextPoll = nodes + PollInterval;
    publishedNodes.store(nodes, std::memory_order_relaxed);
    if (index > 0) {
      if (helpersDone->load(std::memory_order_relaxed)) return stopped = true;
      return false;
    }
    if (teamSize > 1 && teamNodes() >= limits->nodes) return stopped = true;
    // Depth 1 always finishes, so that there is a move to play.
    if (rootDepth <= 1) return false;
    if (stop->load(std::memory_order_relaxed)) return stopped = true;
    if (limits->hardDeadline &&
        SearchClock::now() >= limits->hardDeadline->load(std::memory_order_relaxed)) {
      return stopped = true;
    }
    return false;
  }

  bool isDraw(int ply) const {
    const Position& pos = positions[ply];
    if (pos.halfmoveClock() >= 100 && !pos.inCheck()) return true;
    if (pos.insufficientMaterial()) return true;
    const int current = historyBase + ply;
    const int reach = std::min({pos.halfmoveClock(), stack[ply + StackOffset].sinceNull, current});
    for (int back = 4; back <= reach; back += 2) {
      if (keys[current - back] == keys[current]) return true;
    }
    return false;
  }

  void playMove(int ply, Move m) {
    StackEntry& ss = stack[ply + StackOffset];
    const Position& pos = positions[ply];
    ss.move = m;
    ss.piece = pos.movedPiece(m);
    ss.continuation = &histories.continuation[ss.piece][m.to()];
    pos.play(m, positions[ply + 1]);
    accumulators.stale(ply + 1);
    keys[historyBase + ply + 1] = positions[ply + 1].key();
    stack[ply + 1 + StackOffset].sinceNull = ss.sinceNull + 1;
    ++nodes;
  }

  void playNull(int ply) {
    StackEntry& ss = stack[ply + StackOffset];
    ss.move = Move();
    ss.piece = 0;
    ss.continuation = &histories.continuation[0][0];
    positions[ply].playNull(positions[ply + 1]);
    accumulators.stale(ply + 1);
    keys[historyBase + ply + 1] = positions[ply + 1].key();
    stack[ply + 1 + StackOffset].sinceNull = 0;
    ++nodes;
  }

  int quietScore(int ply, Move m) const {
    const StackEntry* ss = &stack[ply + StackOffset];
    return histories.quiet(positions[ply].sideToMove(), positions[ply].movedPiece(m), m,
                           *ss[-1].continuation, *ss[-2].continuation);
  }

  OrderingHints hints(int ply, Move tableMove) const {
    const StackEntry* ss = &stack[ply + StackOffset];
    OrderingHints h;
    h.tableMove = tableMove;
    h.killers[0] = ss->killers[0];
    h.killers[1] = ss->killers[1];
    if (ss[-1].move) h.counter = histories.counter[ss[-1].piece][ss[-1].move.to()];
    h.back1 = ss[-1].continuation;
    h.back2 = ss[-2].continuation;
    return h;
  }

  void updateQuietStatistics(int ply, Move best, const Move* quiets, int quietCount, int depth) {
    StackEntry* ss = &stack[ply + StackOffset];
    if (ss->killers[0] != best) {
      ss->killers[1] = ss->killers[0];
      ss->killers[0] = best;
    }
    histories.quietCutoff(positions[ply], best, quiets, quietCount, depth, ss[-1].move,
                          ss[-1].piece, ss[-1].move ? ss[-1].continuation : nullptr,
                          ss[-2].move ? ss[-2].continuation : nullptr);
  }

  int evaluate(int ply) {
    return network.evaluate(accumulators.at(network, positions, ply), positions[ply]);
  }

  // The line of ply: m, then the child's line.
  void extendLine(int ply, Move m) {
    pv[ply][ply] = m;
    std::copy(pv[ply + 1] + ply + 1, pv[ply + 1] + pvLength[ply + 1], pv[ply] + ply + 1);
    pvLength[ply] = pvLength[ply + 1];
  }

  // What every node looks at first (its line starts empty, then the limits,
  // draws and the deepest ply); true, with the node's score, when it ends there.
  template <bool Pv>
  bool endsOnEntry(int ply, int& score) {
    if (Pv) {
      pvLength[ply] = ply;
      seldepth = std::max(seldepth, ply);
    }
    if (checkLimits()) {
      score = 0;
    } else if (isDraw(ply)) {
      score = DrawScore;
    } else if (ply >= MaxPly - 1) {
      score = positions[ply].inCheck() ? DrawScore : evaluate(ply);
    } else {
      return false;
    }
    return true;
  }

  template <bool Pv>
  int quiescence(int ply, int alpha, int beta);
  template <bool Pv>
  int search(int ply, int depth, int alpha, int beta, bool cutNode);
  int searchRoot(int depth, int alpha, int beta);
  // Sets the worker up for a search of root (after the game's history keys).
  void prepare(const Position& root, const Key* history, int historyCount);
  Result iterate(Reporter* reporter);
  void report(Reporter* reporter, int depth, int line, int score, Bound bound);
};

template <bool Pv>
int SearchWorker::quiescence(int ply, int alpha, int beta) {
  const Position& pos = positions[ply];
  if (int early = 0; endsOnEntry<Pv>(ply, early)) return early;
  const bool inCheck = pos.inCheck();

  TTHit hit;
  const bool ttHit = tt->probe(pos.key(), ply, hit);
  if (!Pv && ttHit && (hit.bound & (hit.score >= beta ? LowerBound : UpperBound)) != 0) {
    return hit.score;
  }
  int bestScore = -Infinite;
  int standPat = -Infinite;
  if (!inCheck) {
    standPat = ttHit ? hit.eval : evaluate(ply);
    bestScore = standPat;
    if (ttHit && (hit.bound & (hit.score > standPat ? LowerBound : UpperBound)) != 0) {
      bestScore = hit.score;
    }
    if (bestScore >= beta) {
      if (!ttHit) tt->store(pos.key(), ply, Move(), bestScore, standPat, 0, LowerBound);
      return bestScore;
    }
    alpha = std::max(alpha, bestScore);
  }

  MovePicker picker(pos, histories, hints(ply, ttHit ? hit.move : Move()), true);
  Move bestMove;
  int legal = 0;
  const int oldAlpha = alpha;
  while (const Move m = picker.next()) {
    if (!pos.isLegal(m)) continue;
    ++legal;
    if (!inCheck) {
      if (m.kind() != PromotionMove &&
          standPat + SeePieceValue[pos.capturedType(m)] + DeltaMargin <= alpha) {
        continue;
      }
      if (!pos.seeAtLeast(m, 0)) continue;
    }
    playMove(ply, m);
    if (Pv) pvLength[ply + 1] = ply + 1;
    const int score = -quiescence<Pv>(ply + 1, -beta, -alpha);
    if (stopped) return 0;
    if (score > bestScore) {
      bestScore = score;
      if (score > alpha) {
        bestMove = m;
        if (Pv) extendLine(ply, m);
        if (score >= beta) break;
        alpha = score;
      }
    }
  }
  if (inCheck && legal == 0) return matedIn(ply);
  const Bound bound = bestScore >= beta      ? LowerBound
                      : bestScore > oldAlpha ? ExactBound
                                             : UpperBound;
  tt->store(pos.key(), ply, bestMove, bestScore, inCheck ? 0 : standPat, 0, bound);
  return bestScore;
}

template <bool Pv>
int SearchWorker::search(int ply, int depth, int alpha, int beta, bool cutNode) {
  if (depth <= 0) return quiescence<Pv>(ply, alpha, beta);
  const Position& pos = positions[ply];
  if (int early = 0; endsOnEntry<Pv>(ply, early)) return early;
  const bool inCheck = pos.inCheck();
  // A mate already found nearer the root bounds what this node can matter.
  alpha = std::max(alpha, matedIn(ply));
  beta = std::min(beta, mateIn(ply + 1));
  if (alpha >= beta) return alpha;

  StackEntry* ss = &stack[ply + StackOffset];
  ss[1].killers[0] = ss[1].killers[1] = Move();
  const Move excluded = ss->excluded;

  // A singular test searches the same position without one move: the table's
  // entry is about the whole node, so it is neither trusted nor replaced there.
  TTHit hit;
  const bool ttHit = excluded.isNone() && tt->probe(pos.key(), ply, hit);
  const Move ttMove = ttHit ? hit.move : Move();
  if (!Pv && ttHit && hit.depth >= depth &&
      (hit.bound & (hit.score >= beta ? LowerBound : UpperBound)) != 0) {
    return hit.score;
  }

  int estimate = -Infinite;
  if (inCheck) {
    ss->staticEval = -Infinite;
  } else {
    ss->staticEval = ttHit ? hit.eval : evaluate(ply);
    estimate = ss->staticEval;
    if (ttHit && (hit.bound & (hit.score > estimate ? LowerBound : UpperBound)) != 0) {
      estimate = hit.score;
    }
  }
  const bool improving = !inCheck && ss->staticEval > ss[-2].staticEval;

  if (!Pv && !inCheck && excluded.isNone()) {
    // Never against a mate bound: a static score proves nothing about mates.
    if (depth <= ReverseFutilityDepth && estimate < MateInMaxPly && beta > -MateInMaxPly &&
        estimate - ReverseFutilityMargin * (depth - improving) >= beta) {
      return estimate;
    }
    if (depth <= RazorDepth && estimate + RazorMargin * depth <= alpha) {
      const int score = quiescence<false>(ply, alpha, alpha + 1);
      if (score <= alpha) return score;
    }
    if (depth >= NullMoveDepth && estimate >= beta && ss->staticEval >= beta && ss[-1].move &&
        pos.hasNonPawnMaterial(pos.sideToMove()) && beta > -MateInMaxPly) {
      const int r = NullMoveBase + depth / NullMoveDivisor +
                    std::min(NullMoveEvalCap, (estimate - beta) / NullMoveEvalDivisor);
      playNull(ply);
      const int score = -search<false>(ply + 1, depth - r, -beta, -beta + 1, !cutNode);
      if (stopped) return 0;
      if (score >= beta) return score >= MateInMaxPly ? beta : score;
    }
  }

  MovePicker picker(pos, histories, hints(ply, ttMove), false);

  Move quiets[64], captures[32];
  int quietCount = 0, captureCount = 0;
  int bestScore = -Infinite;
  Move bestMove;
  int moveCount = 0;
  const int oldAlpha = alpha;
  bool skipQuiets = false;
  while (const Move m = picker.next()) {
    if (m == excluded || !pos.isLegal(m)) continue;
    ++moveCount;
    const bool quiet = !pos.isTactical(m);
    const bool checking = pos.givesCheck(m);
    if (quiet && skipQuiets && !checking) continue;
    const int history = quiet ? quietScore(ply, m) : 0;  // for the pruning and the reduction
    const int reduction =
        reductions().r[std::min(depth, MaxPly - 1)][std::min(moveCount, MaxFullMoves - 1)];
    if (bestScore > -MateInMaxPly && pos.hasNonPawnMaterial(pos.sideToMove())) {
      if (quiet && !checking) {
        if (moveCount > lateMoveLimit(depth, improving)) {
          skipQuiets = true;
          continue;
        }
        const int lmrDepth = std::max(0, depth - 1 - reduction);
        if (!inCheck && lmrDepth <= FutilityDepth &&
            ss->staticEval + FutilityBase + FutilityPerPly * lmrDepth <= alpha) {
          continue;
        }
        if (lmrDepth < HistoryPruneDepth && history < -HistoryPruneMargin * (lmrDepth + 1)) {
          continue;
        }
        if (!pos.seeAtLeast(m, -QuietSeeMargin * lmrDepth * lmrDepth)) continue;
      } else if (!quiet && depth <= CaptureSeeDepth && picker.score() < GoodCaptureScore / 2 &&
                 !pos.seeAtLeast(m, -CaptureSeeMargin * depth)) {
        continue;
      }
    }
    // Singular extension: when every other move falls well short of the
    // table's score, the table move is searched a ply deeper; when even
    // without it the node beats beta, the node is cut at once; when only the
    // table's score beats beta, the move is searched a ply shallower.
    int extension = 0;
    if (m == ttMove && depth >= SingularDepth && excluded.isNone() &&
        (hit.bound & LowerBound) != 0 && hit.depth >= depth - SingularTableSlack &&
        std::abs(hit.score) < MateInMaxPly) {
      const int singularBeta = hit.score - SingularMarginPerPly * depth;
      ss->excluded = m;
      const int score =
          search<false>(ply, (depth - 1) / 2, singularBeta - 1, singularBeta, cutNode);
      ss->excluded = Move();
      if (stopped) return 0;
      if (score < singularBeta) {
        extension = 1;
      } else if (!Pv && singularBeta >= beta) {
        return singularBeta;
      } else if (hit.score >= beta) {
        extension = -1;
      }
    }
    playMove(ply, m);
    if (Pv) pvLength[ply + 1] = ply + 1;  // only a full-window child writes a line
    const bool givesCheck = positions[ply + 1].inCheck();
    // A check that loses material is no forcing line worth a ply.
    const bool extendCheck = givesCheck && (depth <= 1 || pos.seeAtLeast(m, 0));
    const int newDepth = depth - 1 + (extension != 0 ? extension : extendCheck ? 1 : 0);
    int score;
    if (depth >= LmrMinDepth && moveCount > 1 + (Pv ? 1 : 0) &&
        (quiet || picker.score() < GoodCaptureScore / 2)) {
      int r = reduction;
      if (!Pv) ++r;
      if (cutNode) ++r;
      if (improving) --r;
      if (givesCheck) --r;
      if (picker.score() >= CounterScore) --r;  // killers and the counter move
      r -= history / LmrHistoryDivisor;
      const int reduced = std::clamp(newDepth - r, 1, newDepth);
      score = -search<false>(ply + 1, reduced, -alpha - 1, -alpha, true);
      if (score > alpha && reduced < newDepth) {
        score = -search<false>(ply + 1, newDepth, -alpha - 1, -alpha, !cutNode);
      }
    } else if (!Pv || moveCount > 1) {
      score = -search<false>(ply + 1, newDepth, -alpha - 1, -alpha, !cutNode);
    } else {
      score = alpha + 1;  // the first move of a PV node: searched with the full window below
    }
    if (Pv && (moveCount == 1 || (score > alpha && score < beta))) {
      score = -search<true>(ply + 1, newDepth, -beta, -alpha, false);
    }
    if (stopped) return 0;
    if (score > bestScore) {
      bestScore = score;
      if (score > alpha) {
        bestMove = m;
        if (Pv) extendLine(ply, m);
        if (score >= beta) break;
        alpha = score;
      }
    }
    if (m != bestMove) {
      if (quiet && quietCount < 64) quiets[quietCount++] = m;
      if (!quiet && captureCount < 32) captures[captureCount++] = m;
    }
  }
  if (moveCount == 0) return !excluded.isNone() ? alpha : inCheck ? matedIn(ply) : DrawScore;
  if (bestScore >= beta) {
    if (!pos.isTactical(bestMove)) {
      if (quietCount < 64) quiets[quietCount++] = bestMove;
      updateQuietStatistics(ply, bestMove, quiets, quietCount, depth);
    } else if (captureCount < 32) {
      captures[captureCount++] = bestMove;
    }
    histories.captureCutoff(pos, bestMove, captures, captureCount, depth);
  }
  const Bound bound = bestScore >= beta      ? LowerBound
                      : bestScore > oldAlpha ? ExactBound
                                             : UpperBound;
  if (excluded.isNone()) {
    tt->store(pos.key(), ply, bestMove, bestScore, inCheck ? 0 : ss->staticEval, depth, bound);
  }
  return bestScore;
}

int SearchWorker::searchRoot(int depth, int alpha, int beta) {
  const Position& pos = positions[0];
  seldepth = 0;
  int bestScore = -Infinite;
  for (int i = pvIndex; i < rootCount; ++i) {
    RootMove& rm = rootMoves[i];
    const Move m = rm.move;
    const bool quiet = !pos.isTactical(m);
    const std::int64_t nodesBefore = nodes;
    playMove(0, m);
    pvLength[1] = 1;
    const bool givesCheck = positions[1].inCheck();
    const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
    int score;
    if (i == pvIndex) {
      score = -search<true>(1, newDepth, -beta, -alpha, false);
    } else {
      int r = 0;
      if (depth >= LmrMinDepth && quiet && !givesCheck && i > pvIndex + 3) {
        r = std::max(0, reductions().r[depth][i - pvIndex] - 1);
      }
      score = -search<false>(1, newDepth - r, -alpha - 1, -alpha, true);
      if (score > alpha && r > 0) score = -search<false>(1, newDepth, -alpha - 1, -alpha, true);
      if (score > alpha && score < beta) score = -search<true>(1, newDepth, -beta, -alpha, false);
    }
    rm.nodes += nodes - nodesBefore;
    if (stopped) return bestScore;
    if (i == pvIndex || score > alpha) {
      rm.score = score;
      rm.seldepth = seldepth;
      rm.pv[0] = m;
      rm.pvLength = 1;
      for (int j = 1; j < pvLength[1]; ++j) rm.pv[rm.pvLength++] = pv[1][j];
    } else {
      rm.score = -Infinite;
    }
    if (score > bestScore) bestScore = score;
    if (score > alpha) {
      alpha = score;
      if (score >= beta) return score;
    }
  }
  return bestScore;
}

void SearchWorker::report(Reporter* reporter, int depth, int line, int score, Bound bound) {
  if (!reporter) return;
  const RootMove& rm = rootMoves[line];
  Info info;
  info.depth = depth;
  // The line's own plies reach at least its depth, whatever the nodes on it counted.
  info.seldepth = std::max(rm.seldepth, depth);
  info.multipv = line + 1;
  info.score = score;
  info.bound = bound;
  info.nodes = teamNodes();
  info.elapsed = elapsed();
  info.hashfull = tt->hashfull();
  info.pv = rm.pv;
  info.pvLength = rm.pvLength;
  if (depth != shownDepth) shownFirst = Move();
  shownDepth = depth;
  if (line == 0) shownFirst = rm.pv[0];
  reporter->iteration(info);
}

namespace {

// Orders root moves [first, last) by this iteration's score, then the last
// one's; stable, so equal moves keep their order.
void sortRootMoves(RootMove* moves, int first, int last) {
  for (int i = first + 1; i < last; ++i) {
    for (int j = i; j > first; --j) {
      const RootMove& a = moves[j - 1];
      const RootMove& b = moves[j];
      const bool after =
          b.score > a.score || (b.score == a.score && b.previousScore > a.previousScore);
      if (!after) break;
      std::swap(moves[j - 1], moves[j]);
    }
  }
}

}  // namespace

Result SearchWorker::iterate(Reporter* reporter) {
  Result result;
  const int lines = std::clamp(limits->multiPV, 1, std::min(rootCount, MaxMultiPV));
  TimeManager time(limits->softDeadline, limits->softSpan);
  for (rootDepth = 1; rootDepth <= std::min(limits->depth, MaxPly - 1); ++rootDepth) {
    if (index > 0) {
      if (helpersDone->load(std::memory_order_relaxed)) break;
      // Helpers skip depths in staggered blocks, so that the threads spread
      // over several depths at once instead of all searching the same one.
      constexpr int SkipSize[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
      constexpr int SkipPhase[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
      const int slot = (index - 1) % 20;
      if (((rootDepth + SkipPhase[slot]) / SkipSize[slot]) % 2 != 0) continue;
    }
    for (int i = 0; i < rootCount; ++i) {
      rootMoves[i].previousScore = rootMoves[i].score;
      rootMoves[i].score = -Infinite;
    }
    if (rootDepth > 1 && stop->load(std::memory_order_relaxed)) break;
    for (pvIndex = 0; pvIndex < lines; ++pvIndex) {
      const int previous = rootMoves[pvIndex].previousScore;
      int delta = AspirationDelta;
      int alpha = -Infinite, beta = Infinite;
      // A mate's score is searched with the whole window: a window's edge
      // near it would be reported as a score that is neither mate nor evaluation.
      if (rootDepth >= AspirationDepth && previous > -Infinite && !isMateScore(previous)) {
        alpha = std::max(previous - delta, -Infinite);
        beta = std::min(previous + delta, Infinite);
      }
      while (true) {
        const int score = searchRoot(rootDepth, alpha, beta);
        sortRootMoves(rootMoves, pvIndex, rootCount);
        if (stopped) break;
        if (score <= alpha) {
          beta = (alpha + beta) / 2;
          alpha = std::max(score - delta, -Infinite);
          report(reporter, rootDepth, pvIndex, score, UpperBound);
        } else if (score >= beta) {
          beta = std::min(score + delta, Infinite);
          report(reporter, rootDepth, pvIndex, score, LowerBound);
        } else {
          break;
        }
        if (isMateScore(score)) {
          alpha = -Infinite;
          beta = Infinite;
        }
        delta += delta / 2;
      }
      sortRootMoves(rootMoves, 0, pvIndex + 1);
      if (stopped) break;
    }
    if (stopped) break;
    result.depth = rootDepth;
    completedDepth = rootDepth;
    completedMove = rootMoves[0].move;
    completedScore = rootMoves[0].score;
    completedPonder = rootMoves[0].pvLength > 1 ? rootMoves[0].pv[1] : Move();
    if (index > 0) continue;
    for (int line = 0; line < lines; ++line) {
      report(reporter, rootDepth, line, rootMoves[line].score, ExactBound);
    }
    const int score = rootMoves[0].score;
    if (limits->mate > 0 && score >= MateInMaxPly && mateDistance(score) <= limits->mate) break;
    // A mate seen by searches deeper than its distance is proven: more depth
    // would only count it again.
    if (isMateScore(score) && rootDepth >= MateScore - std::abs(score) + MateProofPlies) break;
    if (limits->softNodes != NoLimit && teamNodes() >= limits->softNodes) break;
    // Time: stop once the move's share is spent, longer while the best move
    // keeps changing or the score falls.
    if (time.stopAfterIteration(rootMoves[0].move, score, rootMoves[0].nodes, nodes)) break;
  }
  const RootMove& best = rootMoves[0];
  result.best = best.move;
  result.score = best.score > -Infinite ? best.score : best.previousScore;
  // The move played is the first line of the last depth shown: a move that
  // took the lead in an unfinished iteration is shown before it is played.
  if (index == 0 && reporter && !best.move.isNone() && best.move != shownFirst) {
    const bool unfinished = stopped && rootDepth > completedDepth;
    // Before its lines below it were searched, the first line's score there is
    // at least the root's; once they are, it is exact.
    report(reporter, unfinished ? rootDepth : completedDepth, 0, result.score,
           unfinished && pvIndex == 0 ? LowerBound : ExactBound);
  }
  if (best.pvLength > 1) result.ponder = best.pv[1];
  publishedNodes.store(nodes, std::memory_order_relaxed);
  result.nodes = nodes;
  return result;
}

void SearchWorker::prepare(const Position& root, const Key* history, int historyCount) {
#ifdef CORVANE_TUNE
  if (reductionTable.base != ReductionBase || reductionTable.divisor != ReductionDivisor) {
    reductionTable = ReductionTable();
  }
#endif
  stopped = false;
  nodes = 0;
  publishedNodes.store(0, std::memory_order_relaxed);
  nextPoll = PollInterval;
  rootDepth = 0;
  completedDepth = 0;
  completedMove = Move();
  completedPonder = Move();
  completedScore = -Infinite;
  historyCount = std::clamp(historyCount, 0, MaxGameKeys);
  std::copy(history + 0, history + historyCount, keys);
  historyBase = historyCount;
  keys[historyCount] = root.key();
  positions[0] = root;
  accumulators.reset(network, root);
  for (StackEntry& e : stack) {
    e = StackEntry();
    e.continuation = &histories.continuation[0][0];
    e.staticEval = -Infinite;
  }
  stack[StackOffset].sinceNull = historyCount;
  shownDepth = 0;
  shownFirst = Move();
  MoveList legal;
  root.generateLegal(legal);
  // searchmoves: only the legal moves named, unless none of them is.
  if (limits->rootMoveCount > 0) {
    MoveList named;
    for (int i = 0; i < legal.count; ++i) {
      const Move* end = limits->rootMoves + limits->rootMoveCount;
      if (std::find(limits->rootMoves, end, legal.moves[i]) != end) named.add(legal.moves[i]);
    }
    if (named.count > 0) legal = named;
  }
  rootCount = legal.count;
  // The first iteration's order: the best captures first, then the rest.
  MovePicker picker(root, histories, hints(0, Move()), legal);
  for (int i = 0; i < legal.count; ++i) {
    const Move m = picker.next();
    rootMoves[i] = RootMove();
    rootMoves[i].move = m;
    rootMoves[i].pv[0] = m;
    rootMoves[i].pvLength = 1;
  }
}

Search::Search(int hashMiB)
    : tt_(hashMiB),
      pool_([this](int index) { workers_[static_cast<std::size_t>(index)]->iterate(nullptr); }) {
  setThreads(1);
}

Search::~Search() = default;

void Search::setThreads(int count) {
  count = std::clamp(count, 1, MaxThreads);
  if (count == static_cast<int>(workers_.size())) return;
  pool_.setHelpers(0);
  workers_.resize(static_cast<std::size_t>(count));
  for (auto& w : workers_) {
    if (!w) {
      w = std::make_unique<SearchWorker>();
      w->histories.clear();
    }
  }
  for (int i = 0; i < count; ++i) workers_[static_cast<std::size_t>(i)]->index = i;
  pool_.setHelpers(count - 1);
}

void Search::setNetwork(std::shared_ptr<const NetworkWeights> weights) {
  weights_ = std::move(weights);
  tt_.clear();  // its evaluations are the old network's
}

void Search::newGame() {
  tt_.clear();
  for (auto& w : workers_) w->histories.clear();
}

Result Search::search(const Position& root, const Key* history, int historyCount,
                      const Limits& limits, const std::atomic<bool>& stop, Reporter* reporter) {
  tt_.newSearch();
  const int teamSize = static_cast<int>(workers_.size());
  Limits helperLimits;
  helperLimits.start = limits.start;
  helperLimits.rootMoves = limits.rootMoves;
  helperLimits.rootMoveCount = limits.rootMoveCount;
  helpersDone_.store(false, std::memory_order_relaxed);
  for (int i = 0; i < teamSize; ++i) {
    SearchWorker& w = *workers_[static_cast<std::size_t>(i)];
    w.tt = &tt_;
    w.stop = &stop;
    w.helpersDone = &helpersDone_;
    w.limits = i == 0 ? &limits : &helperLimits;
    w.team = workers_.data();
    w.teamSize = teamSize;
    w.network = Network(weights_ ? *weights_ : embeddedNetwork());
    w.prepare(root, history, historyCount);
  }
  SearchWorker& main = *workers_[0];
  Result result;
  if (main.rootCount == 0) {
    result.score = root.inCheck() ? matedIn(0) : DrawScore;
    return result;
  }
  pool_.start();
  result = main.iterate(reporter);
  if (teamSize > 1) {
    helpersDone_.store(true, std::memory_order_relaxed);
    pool_.wait();
    // A helper that finished a deeper iteration without a worse score answers instead.
    const SearchWorker* chosen = &main;
    for (int i = 1; i < teamSize; ++i) {
      const SearchWorker& h = *workers_[static_cast<std::size_t>(i)];
      if (h.completedDepth > chosen->completedDepth && h.completedScore >= chosen->completedScore &&
          !h.completedMove.isNone()) {
        chosen = &h;
      }
    }
    if (chosen != &main) {
      // Its line is shown, as the first of its depth, before its move is played.
      const RootMove* begin = chosen->rootMoves;
      const RootMove* line =
          std::find_if(begin, begin + chosen->rootCount,
                       [&](const RootMove& rm) { return rm.move == chosen->completedMove; });
      if (line != begin + chosen->rootCount) {
        main.rootMoves[0] = *line;
        main.report(reporter, chosen->completedDepth, 0, chosen->completedScore, ExactBound);
      }
      result.best = chosen->completedMove;
      result.ponder = chosen->completedPonder;
      result.score = chosen->completedScore;
      result.depth = chosen->completedDepth;
    }
    result.nodes = main.teamNodes();
  }
  return result;
}

}  // namespace corvane::full
