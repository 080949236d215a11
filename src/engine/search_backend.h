// What a search service runs: a backend searches one job, watches the control
// the service keeps, and tells a reporter what it finds. The fixed-depth
// deepening is one backend; any other search plugs in through the same calls,
// and the service never knows which one it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "engine/search_clock.h"

namespace corvane {

// A clock that was not given.
constexpr std::int64_t NoClock = std::numeric_limits<std::int64_t>::min();

// What the search is asked for, by value.
struct SearchLimits {
  int depth = 0;               // plies; 0: none
  int mate = 0;                // look for a mate in this many moves; 0: none
  std::int64_t nodes = -1;     // -1: none
  std::int64_t moveTime = -1;  // milliseconds; -1: none
  // The clocks in milliseconds, [0] white and [1] black (a fallen flag is
  // negative), and their increments.
  std::int64_t time[2] = {NoClock, NoClock};
  std::int64_t increment[2] = {0, 0};
  int movesToGo = 0;      // 0: not given
  bool infinite = false;  // the best move waits for stop
  // The best move waits for stop or ponderhit; the clock starts at ponderhit.
  bool ponder = false;
  int multiPV = 1;  // lines to report
  // The root moves to search (legal ones of the root); empty: every move.
  std::vector<PlainMove> searchMoves;
  bool useBook = true;

  static int clockIndex(int side) { return side == Black ? 1 : 0; }
};

// setUp with the moves played, the legality of each looked up first as a
// reader of moves does (the lookup reorders the piece table, which the
// search's move order follows); the undo stacks start afresh after them.
Board playedFrom(const Board& setUp, std::span<const Move> moves);

struct SearchJob {
  // The position as it was set up (a FEN or the start) and the game's moves
  // played from it, so that a search can see repetitions of the game.
  Board setUp;
  std::vector<Move> moves;
  // setUp with the moves played (playedFrom): the position to search, replayed
  // once by whoever makes the job.
  Board root;
  SearchLimits limits;
  // A Chess960 game, which the Board cannot hold: its set-up as FEN and its
  // moves, castling written as the king taking its own rook; the full search
  // plays from these and answers in that notation, and root then stands only
  // for the side to move.
  struct Chess960Game {
    std::string setUpFen;
    std::vector<PlainMove> moves;
  };
  std::optional<Chess960Game> chess960;

  int sideToMove() const { return root.sideToMove; }
};

// What the service shares with the running backend. The deadlines may move
// while the search runs (ponderhit starts the clock); the service's alarm
// raises stop at the hard one.
struct SearchControl {
  std::atomic<bool> stop{false};
  std::atomic<bool> pondering{false};  // until ponderhit
  std::atomic<SearchClock::time_point> softDeadline{NoDeadline};
  std::atomic<SearchClock::time_point> hardDeadline{NoDeadline};
  SearchClock::time_point started;  // when the service started the job
  // The job's time on the clock, from its start (for a ponder search: from
  // ponderhit), as the backend's timeBudget gave it once; none without a clock.
  std::optional<TimeBudget> budget;

  bool stopped() const { return stop.load(std::memory_order_relaxed); }
};

enum class ScoreBound { Exact, Lower, Upper };

// One report of progress: a finished depth, or a line of it. The moves belong
// to the backend and live only for the call; they are plain, for the
// interfaces to write as they are.
struct SearchProgress {
  int depth = 0;
  int selDepth = 0;  // 0: not known
  int multiPV = 1;   // which line, from 1
  int score = 0;     // centipawns; with mate, moves to the mate (negative: being mated)
  bool mate = false;
  ScoreBound bound = ScoreBound::Exact;
  std::int64_t nodes = 0;                // the nodes behind this report
  std::chrono::microseconds elapsed{0};  // the time they took
  int hashFull = -1;                     // per mille; -1: not known
  std::span<const PlainMove> pv;
};

// Where a search's findings go; called on the service's worker thread, never
// under the service's lock except bestMove, which must not call the service.
class SearchReporter {
 public:
  virtual ~SearchReporter() = default;
  virtual void progress(const SearchProgress& report) = 0;
  virtual void bookMove(PlainMove move) = 0;
  // The answer (the null move when there is no legal move), once per job.
  virtual void bestMove(PlainMove best, PlainMove ponder) = 0;
};

struct SearchOutcome {
  PlainMove best;    // the null move: no legal move
  PlainMove ponder;  // the expected reply, or the null move
};

class SearchBackend {
 public:
  virtual ~SearchBackend() = default;
  // Searches the job until it is done or control says stop; reports progress
  // as it goes. Runs on the service's worker thread, after the book step.
  virtual SearchOutcome run(const SearchJob& job, const SearchControl& control,
                            SearchReporter& reporter) = 0;
  // The time the job may take from the start of its clock (for a ponder
  // search: from ponderhit); none when it has no clock. Asked once, on the
  // controlling thread before the job starts, while no search runs; the
  // answer travels in the control: the clock's share (clockShare), capped by
  // movetime less the overhead.
  virtual std::optional<TimeBudget> timeBudget(const SearchJob& job) const;

 protected:
  // A move's share of a clock; by default clockBudget's.
  virtual TimeBudget clockShare(milliseconds timeLeft, milliseconds increment,
                                int movesToGo) const {
    return clockBudget(timeLeft, increment, movesToGo);
  }
  // Kept back from movetime for the interface.
  virtual milliseconds moveOverhead() const { return MoveOverhead; }
};

}  // namespace corvane
