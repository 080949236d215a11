/*
 * Counts leaves by playing each legal move into a fresh position; at depth 1 the list's length
 * already answers, so nothing is played.
 */
#include "engine/full/perft.h"

namespace corvane::full {

std::uint64_t perft(const Position& pos, int depth) {
  if (depth <= 0) return 1;
  MoveList legal;
  pos.generateLegal(legal);
  if (depth == 1) return static_cast<std::uint64_t>(legal.count);
  std::uint64_t leaves = 0;
  for (int i = 0; i < legal.count; ++i) {
    Position next;
    pos.play(legal.moves[i], next);
    leaves += perft(next, depth - 1);
  }
  return leaves;
}

}  // namespace corvane::full
