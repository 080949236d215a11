// The computer player: evaluation tables per search, the opening book, and a
// fixed-depth alpha-beta search with history ordering. It never prints: it
// returns moves and figures for the console and protocol code to format.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/types.h"
#include "engine/book.h"

namespace corvane {

constexpr int DefaultDepth = 6;
constexpr int HistorySize = 65536;  // indexed by a move's fromTo key

class Engine {
 public:
  explicit Engine(Board& board);

  // The whole of a computer move for side: tables, book, search, timing.
  // Returns the word 0 when side has no legal move.
  Move chooseMove(int side);
  int alphaBeta(int side, int depth, int alpha, int beta);
  void reset();
  int acceptsDraw(int /*offeringSide*/) const { return 1; }

  int maxDepth() const { return maxDepth_; }
  void setMaxDepth(int depth) { maxDepth_ = depth; }
  int useBook() const { return useBook_; }
  void setUseBook(int on) { useBook_ = on; }
  int timeUsed() const { return timeUsed_; }
  std::int64_t nodeCount() const { return nodeCount_; }
  Move bestMove() const { return bestMove_; }
  OpeningBook& book() { return book_; }
  std::int32_t historyAt(int fromTo) const { return historyTable_[fromTo]; }

 private:
  // Nodes entered by the last search, -1 when the move came from the book.
  // 64-bit: a deep search can pass 2^31 nodes.
  std::int64_t nodeCount_ = 0;
  std::int32_t historyTable_[HistorySize];
  int timeUsed_ = 0;
  Move bestMove_;
  OpeningBook book_;
  int useBook_ = 1;
  Board* board_;
  int maxDepth_ = DefaultDepth;
};

}  // namespace corvane
