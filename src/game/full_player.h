// The full search in the computer's seat: on the interface's clock when it
// gave one (the xboard protocol's level, st, time and otim), else to the
// console's depth; its finished depths go to a listener when one is set, and
// it can analyse a position until told to stop.
#pragma once

#include <cstdint>

#include "engine/search_backend.h"
#include "game/computer_player.h"
#include "game/full_engine.h"
#include "game/record.h"

namespace corvane {

// Hears each finished depth of the best line (on the search's thread, while
// the caller waits for the move or for the analysis to stop).
class ThinkingListener {
 public:
  virtual ~ThinkingListener() = default;
  virtual void thinking(const SearchProgress& line) = 0;
};

// The clock as the interface last gave it; every field may be missing.
struct PlayerClock {
  std::int64_t ownMs = NoClock;  // "time": what the computer has left
  std::int64_t opponentMs = NoClock;
  int movesPerSession = 0;  // "level": 0 for sudden death or increment play
  std::int64_t baseMs = NoClock;
  std::int64_t incrementMs = 0;
  std::int64_t moveTimeMs = -1;  // "st": each move takes this long; -1: none
};

class FullPlayer final : public ComputerPlayer, private SearchReporter {
 public:
  // record: the game whose moves the search sees (for repetitions); engine:
  // the process's, which searches for it.
  FullPlayer(const GameRecord& record, FullEngine& engine);
  // Stops its running search (an analysis), whose answer it still hears.
  ~FullPlayer() override;

  ComputerMove play(Board& board) override;
  // Accepts while its last search did not see it ahead.
  bool acceptsDraw(int offeringSide) const override;

  int depth() const override { return depth_; }
  // The depth without a clock, and the deepest the clock's search goes (sd).
  void setDepth(int depth) override;
  bool useBook() const override { return useBook_; }
  void setUseBook(bool on) override { useBook_ = on; }
  // The table and histories start afresh.
  void newGame() override;
  PlayerClock& clock() { return clock_; }
  // Only while no search runs.
  void setHashMiB(int mib);
  void setThreads(int count);
  void setListener(ThinkingListener* listener) { listener_ = listener; }

  // Analyses board (the game's position) until stopAnalysis; nothing when it
  // has no legal move.
  void startAnalysis(const Board& board);
  void stopAnalysis();

 private:
  SearchJob jobFor(const Board& board) const;

  void progress(const SearchProgress& report) override;
  void bookMove(PlainMove move) override;
  void bestMove(PlainMove best, PlainMove ponder) override;

  const GameRecord& record_;
  FullEngine& engine_;
  int depth_ = DefaultDepth;
  bool depthCapped_ = false;  // sd was given: it caps the clock's search too
  bool useBook_ = true;
  PlayerClock clock_;
  ThinkingListener* listener_ = nullptr;
  // What the running search found, written on its thread.
  PlainMove best_;
  std::int64_t nodes_ = 0;
  bool fromBook_ = false;
  int lastScore_ = 0;
  bool lastMate_ = false;
};

}  // namespace corvane
