// The full search: iterative deepening with aspiration windows over a
// principal-variation alpha-beta search with a transposition table,
// quiescence, singular extensions, null-move pruning, late-move reductions,
// futility and history pruning and history-based move ordering, evaluating
// with the learnt network (nnue/network.h). It works on its own position
// (position.h) and reports through a callback; it neither prints nor
// allocates.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/full/nnue/network.h"
#include "engine/full/position.h"
#include "engine/full/score.h"
#include "engine/full/thread_pool.h"
#include "engine/full/transposition_table.h"
#include "engine/search_clock.h"

namespace corvane::full {

// No node limit.
constexpr std::int64_t NoLimit = INT64_MAX;
constexpr int MaxMultiPV = 64;
constexpr int MaxThreads = 256;
// Plies of game history kept for repetitions (the rest is beyond any
// repetition a fifty-move count allows).
constexpr int MaxGameKeys = 1024;

struct Limits {
  int depth = MaxPly - 1;            // deepest iteration
  std::int64_t nodes = NoLimit;      // over the whole search
  std::int64_t softNodes = NoLimit;  // no new iteration once this many are spent
  int multiPV = 1;
  int mate = 0;  // > 0: a mate in this many moves or fewer ends the search
  // The root moves searched (the rest are left out), rootMoveCount of them;
  // none: every legal move.
  const Move* rootMoves = nullptr;
  int rootMoveCount = 0;
  // Deadlines (NoDeadline: none): no new iteration after the soft one, the
  // search stops at the hard one. Either may be moved by another thread while
  // the search runs (a ponder hit starts the clock).
  const std::atomic<SearchClock::time_point>* softDeadline = nullptr;
  const std::atomic<SearchClock::time_point>* hardDeadline = nullptr;
  // The length of the soft share: the soft deadline moves by part of it,
  // earlier while the best move stays, later while it changes or the score
  // falls. 0: the soft deadline is kept as it is.
  std::chrono::microseconds softSpan{0};
  SearchClock::time_point start = SearchClock::now();
};

struct Info {
  int depth = 0;
  int seldepth = 0;
  int multipv = 1;  // 1 for the best line
  int score = 0;
  Bound bound = ExactBound;
  std::int64_t nodes = 0;
  std::chrono::microseconds elapsed{0};
  int hashfull = 0;
  const Move* pv = nullptr;
  int pvLength = 0;
};

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A finished iteration (one call per line with multiPV), or an aspiration
  // failure (bound not exact).
  virtual void iteration(const Info& info) = 0;
};

struct Result {
  Move best;
  Move ponder;
  int score = 0;
  int depth = 0;
  std::int64_t nodes = 0;
};

struct SearchWorker;

class Search {
 public:
  explicit Search(int hashMiB = DefaultHashMiB);
  ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // These three only while no search runs.
  void setHashMiB(int mib) { tt_.resize(mib); }
  void clearHash() { tt_.clear(); }
  // Searching threads: the caller's and count - 1 helpers, parked between
  // searches; each has its own histories and all share the table.
  void setThreads(int count);
  int threads() const { return static_cast<int>(workers_.size()); }
  // The network to evaluate with (null: the built-in one); clears the table.
  void setNetwork(std::shared_ptr<const NetworkWeights> weights);
  // A new game: clears the table and every history.
  void newGame();
  TranspositionTable& table() { return tt_; }

  // Searches root on the calling thread and the helpers. history holds the
  // keys of the game's earlier positions, oldest first (for repetitions);
  // stop ends the search from outside.
  Result search(const Position& root, const Key* history, int historyCount, const Limits& limits,
                const std::atomic<bool>& stop, Reporter* reporter);

 private:
  TranspositionTable tt_;
  std::shared_ptr<const NetworkWeights> weights_;
  std::vector<std::unique_ptr<SearchWorker>> workers_;
  // Raised when the main thread has finished: the helpers end too.
  std::atomic<bool> helpersDone_{false};
  // Last: its helpers run workers_[1...], so it ends them first.
  ThreadPool pool_;
};

}  // namespace corvane::full
