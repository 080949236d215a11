/*
 * Replays a game's moves into a position to search, and turns a job's limits into a soft and a
 * hard time, each the smaller of the clock's share and the movetime stop.
 */
#include "engine/search_backend.h"

#include <algorithm>

namespace corvane {

Board playedFrom(const Board& setUp, std::span<const Move> moves) {
  Board board = setUp;
  for (const Move m : moves) {
    MoveList legal;
    board.legalMoves(board.sideToMove, legal);
    board.makeMove(m);
    board.toggleSide();
  }
  // Nothing unmakes past the set-up, so the undo stacks start again here.
  board.repairSetUp();
  return board;
}

std::optional<TimeBudget> SearchBackend::timeBudget(const SearchJob& job) const {
  const SearchLimits& limits = job.limits;
  const int us = SearchLimits::clockIndex(job.sideToMove());
  const bool clock = limits.time[us] != NoClock;
  if (limits.infinite || (!clock && limits.moveTime < 0)) return std::nullopt;
  // One of the branches below replaces these maxima, so they never reach deadline arithmetic. A
  // movetime of 1000 alone, with 50 of overhead, gives 950 for both.
  TimeBudget budget{milliseconds::max(), milliseconds::max()};
  if (clock) {
    budget = clockShare(milliseconds(limits.time[us]), milliseconds(limits.increment[us]),
                        limits.movesToGo);
  }
  if (limits.moveTime >= 0) {
    const milliseconds stop = moveTimeStop(milliseconds(limits.moveTime), moveOverhead());
    budget.hard = std::min(budget.hard, stop);
    budget.soft = std::min(budget.soft, stop);
  }
  return budget;
}

}  // namespace corvane
