// The engine against the plain reference search on positions reached by
// random play: captures, promotions, checks and table reorderings that no
// hand-picked list covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/classic/reference_search.h"

namespace corvane {
namespace {

#ifdef CORVANE_SANITIZED
constexpr int Positions = 40;
constexpr int DeepestDepth = 3;
#else
constexpr int Positions = 150;
constexpr int DeepestDepth = 4;
#endif
constexpr int MaxRandomPlies = 90;

// Small fixed generator so every run sees the same positions.
struct Lcg {
  std::uint64_t state;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state >> 33) % bound;
  }
};

// Plays random legal moves from the start; returns false when the game ended first.
bool randomPosition(Board& board, Lcg& rng, int plies) {
  if (board.setFromFen("D") != FenOk) return false;
  for (int i = 0; i < plies; ++i) {
    MoveList legal;
    board.legalMoves(board.sideToMove, legal);
    if (legal.count == 0) return false;
    board.makeMove(legal[static_cast<int>(rng.next(static_cast<unsigned>(legal.count)))]);
    board.toggleSide();
  }
  MoveList legal;
  board.legalMoves(board.sideToMove, legal);
  return legal.count > 0;
}

TEST(Search, AgreesWithTheReferenceAfterRandomPlay) {
  Lcg rng{20261222};
  int searched = 0;
  for (int p = 0; searched < Positions; ++p) {
    Board board;
    if (!randomPosition(board, rng, static_cast<int>(rng.next(MaxRandomPlies)) + 1)) continue;
    ++searched;
    const std::string fen = board.toFen();
    for (int depth = 1; depth <= DeepestDepth; ++depth) {
      SCOPED_TRACE(fen + " at depth " + std::to_string(depth));
      // Both boards come from the same play, so their piece tables agree too.
      Board engineBoard = board;
      Board referenceBoard = board;
      FixedDepthSearch engine;
      testing::ReferenceSearch reference(referenceBoard);
      const Move chosen = engine.chooseMove(engineBoard, {.depth = depth});
      const int score = reference.run(referenceBoard.sideToMove, depth);
      ASSERT_EQ(chosen, reference.best);
      ASSERT_EQ(engine.rootScore(), score);
      ASSERT_EQ(engine.nodeCount(), reference.nodes);
      for (int e = 0; e < PieceSlots; ++e) {
        ASSERT_EQ(engineBoard.pieces[e].code, referenceBoard.pieces[e].code) << "entry " << e;
      }
    }
  }
}

}  // namespace
}  // namespace corvane
