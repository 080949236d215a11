// The fixed-depth search: evaluation tables per search and a full-width
// alpha-beta search of the depth asked for, with history ordering. Each call brings its board and
// its request. It never prints: it returns moves and figures for the console and protocol code to
// format.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "board/board.h"
#include "board/types.h"
#include "engine/classic/evaluate.h"
#include "engine/classic/move_ordering.h"

namespace corvane {

// Scores, from the side to move's point of view.
constexpr int RootWindow = 300000;   // the root searches (-RootWindow, RootWindow)
constexpr int MatedScore = -299900;  // no legal move and in check, at any depth
constexpr int StalemateScore = 0;    // no legal move and not in check

constexpr std::int64_t NoNodeLimit = std::numeric_limits<std::int64_t>::max();
// How often (in nodes) a limited search looks at its stop flag and node budget.
constexpr std::int64_t LimitPollInterval = 4096;

// What one search is asked for, by value.
struct FixedSearchRequest {
  int depth = 1;  // plies, kept within 1..MaxSearchPly: each has its own move list
  // A flag another thread may raise and a budget of nodes, both looked at
  // every LimitPollInterval nodes. A search cut short by either reports
  // stopped(); its move and score then mean nothing.
  const std::atomic<bool>* stop = nullptr;
  std::int64_t nodeLimit = NoNodeLimit;
};

class FixedDepthSearch {
 public:
  FixedDepthSearch();

  // The whole of a computer move for the side to move of board: tables,
  // search, timing (the book is the caller's). Every trial move is made and unmade on board (which
  // can reorder its piece table). Returns the word 0 when the side has no legal move (or is not 64
  // or 32).
  Move chooseMove(Board& board, const FixedSearchRequest& request);
  // The recursive search on board; depth is the remaining depth (clamped to
  // 0..request.depth), the root being depth == request.depth. Scores with the
  // tables of the last prepareEvaluation.
  int alphaBeta(Board& board, const FixedSearchRequest& request, int side, int depth, int alpha,
                int beta);
  // Rebuilds the evaluation tables for board as it is (chooseMove does this
  // itself; for callers of alphaBeta).
  void prepareEvaluation(const Board& board) { evaluator_.prepare(board); }
  // Clears the history counters, nodeCount and bestMove (a new game).
  void reset();

  bool stopped() const { return stopped_; }
  // Milliseconds of the last search.
  int timeUsed() const { return timeUsed_; }
  // Nodes entered by the last search, the root included. 64-bit: a deep
  // search can pass 2^31 nodes.
  std::int64_t nodeCount() const { return nodeCount_; }
  Move bestMove() const { return bestMove_; }
  // Score the root search returned.
  int rootScore() const { return rootScore_; }
  std::int32_t historyAt(int fromTo) const { return historyTable_[fromTo & (HistorySize - 1)]; }
  // Whether the search may use the processor's SSE4.1 when it has it (on by
  // default). Off, the portable code runs, so that a test can compare the two.
  void allowProcessorExtensions(bool allowed);

 private:
  int search(int side, int depth, int alpha, int beta, const EvaluationBase& base);
  int searchFrontier(int side, int alpha, int beta, const EvaluationBase& base);
  // Where the frontier's generator puts each move and its ordering key.
  template <bool Checked>
  struct KeyedSink;
  void clearHistory();
  void addHistory(Move m, int depth);
  // Takes the board and the request of a call.
  void begin(Board& board, const FixedSearchRequest& request);
  // True once the stop flag is up or the node budget spent; sets stopped_.
  bool limitReached();
  // A fresh start for the limits: nothing stopped, the first look due.
  void armLimits();

  std::int64_t nodeCount_ = 0;
  // Signed counters, saturating at the int32 maximum; after them the fixed
  // ordering scores of captures and quiet promotions (scoreSource).
  std::int32_t historyTable_[HistorySize + FixedScoreSlots];
  bool historyWide_ = false;  // some counter has reached 2^22 since the last clear
  int timeUsed_ = 0;
  Move bestMove_;
  Board* board_ = nullptr;  // the call's board
  int maxDepth_ = 1;
  int rootScore_ = 0;
  Evaluator evaluator_;
  // Moves of the node being searched at each remaining depth (index 0 unused);
  // a node regenerates its list on entry, so nothing is saved across recursion.
  MoveList moveLists_[MaxSearchPly + 1];
  // The frontier's ordering keys, beside its moves in moveLists_[1], with room
  // for the zeros that pad a scan to whole blocks.
  alignas(16) std::int32_t frontierKeys_[MaxMoves + FrontierKeyBlock];
  const std::atomic<bool>* stopFlag_ = nullptr;
  std::int64_t nodeLimit_ = NoNodeLimit;
  std::int64_t nextPoll_ = NoNodeLimit;  // the node count at which the limits are looked at
  bool stopped_ = false;
  bool sse41_ = false;  // the processor has SSE4.1 and the search may use it
};

}  // namespace corvane
