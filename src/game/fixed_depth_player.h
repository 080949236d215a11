// The fixed-depth search in the computer's seat, with the settings the console
// and the xboard protocol change: the depth ("sd") and the book switch.
#pragma once

#include "engine/book/book.h"
#include "engine/classic/fixed_depth_search.h"
#include "game/computer_player.h"

namespace corvane {

class FixedDepthPlayer final : public ComputerPlayer {
 public:
  // book: the game's, asked before any search; null: no book moves.
  explicit FixedDepthPlayer(const OpeningBook* book) : book_(book) {}

  ComputerMove play(Board& board) override;
  bool acceptsDraw(int /*offeringSide*/) const override { return true; }

  int depth() const override { return depth_; }
  void setDepth(int depth) override;
  bool useBook() const override { return useBook_; }
  void setUseBook(bool on) override { useBook_ = on; }
  // The history counters start again.
  void newGame() override { search_.reset(); }
  // The search itself (a UCI session searches through it too).
  FixedDepthSearch& search() { return search_; }

 private:
  const OpeningBook* book_;
  FixedDepthSearch search_;
  int depth_ = DefaultDepth;
  bool useBook_ = true;
};

}  // namespace corvane
