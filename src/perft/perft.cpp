#include "perft/perft.h"

#include <memory>

#include "perft/bulkperft.h"

namespace corvane {

namespace {

// The deepest perft anyone will wait for is well below this.
constexpr int MaxPerftDepth = 32;

struct Perft {
  explicit Perft(Board& b) : board(b) {}
  Board& board;
  MoveList lists[MaxPerftDepth];

  std::uint64_t count(int side, int depth) {
    MoveList& list = lists[depth];
    list.count = 0;
    board.generate(side, list);
    std::uint64_t nodes = 0;
    const int other = side == White ? Black : White;
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i];
      board.makeMove(m);
      // The last ply is counted in bulk, but each leaf's legality is still
      // decided by the same make, check test and unmake.
      if (!board.inCheck(side)) nodes += depth == 1 ? 1 : count(other, depth - 1);
      board.unmakeMove(m);
    }
    return nodes;
  }
};

}  // namespace

std::uint64_t perft(Board& board, int side, int depth, PerftMode mode) {
  if (depth <= 0) return 1;
  if (mode == PerftMode::Bulk) {
    if (const auto leaves = bulkPerft(board, side, depth)) return *leaves;
  }
  if (depth >= MaxPerftDepth) depth = MaxPerftDepth - 1;
  auto state = std::make_unique<Perft>(board);
  return state->count(side, depth);
}

std::vector<PerftRootMove> perftDivide(Board& board, int side, int depth, PerftMode mode) {
  std::vector<PerftRootMove> result;
  if (depth <= 0) return result;
  MoveList roots;
  board.legalMoves(side, roots);
  const int other = side == White ? Black : White;
  for (const Move m : roots) {
    board.makeMove(m);
    result.push_back({m, perft(board, other, depth - 1, mode)});
    board.unmakeMove(m);
  }
  return result;
}

}  // namespace corvane
