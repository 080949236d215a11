/*
 * Checks that typed coordinate words and castling words pick the right legal move, or no move at
 * all. Each table row sets up a position and looks up the expected move in its legal moves, apart
 * from the parser; the parser's answer must equal it and leave the board unchanged.
 */
#include "notation/coordinate.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "notation/san.h"
#include "support/moves.h"
#include "support/positions.h"

namespace corvane {
namespace {

TEST(CoordinateMove, PicksTheNamedLegalMove) {
  struct Case {
    const char* fen;
    const char* word;
    const char* move;  // "" when the word names no move
  };
  const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* promotion = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
  // Up to seven characters are accepted, and extra ones are ignored unless the move promotes:
  // e2e4xyz passes, e2e4xxxx does not. A promotion needs its lower-case letter q, r, b or n, so
  // plain e7e8 names nothing. Castling has just four spellings.
  const Case cases[] = {
      {"D", "e2e4", "e2e4"},
      {"D", "e2e4q", "e2e4"},
      {"D", "e2e4xyz", "e2e4"},
      {"D", "e2e4xxxx", ""},
      {"D", "E2E4", ""},
      {"D", "e2-e4", ""},
      {"D", "e2e5", ""},
      {"D", "e2e", ""},
      {"D", "", ""},
      {"D", "a9a8", ""},
      {"D", "i2i4", ""},
      {"D", "a0a1", ""},
      {"D", "oo", ""},
      {promotion, "e7e8q", "e7e8q"},
      {promotion, "e7e8n", "e7e8n"},
      {promotion, "e7e8r", "e7e8r"},
      {promotion, "e7e8b", "e7e8b"},
      {promotion, "e7d8q", "e7d8q"},
      {promotion, "e7e8", ""},
      {promotion, "e7e8Q", ""},
      {promotion, "e7e8k", ""},
      {castling, "O-O", "e1g1"},
      {castling, "oo", "e1g1"},
      {castling, "O-O-O", "e1c1"},
      {castling, "ooo", "e1c1"},
      {castling, "0-0", ""},
      {castling, "OO", ""},
      {castling, "o-o", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "ooo", "e8c8"},
      // Right lost: refused though the squares between are empty.
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "oo", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "ooo", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1", "O-O-O", ""},
      // Right held, but the king would pass f1, which the rook on f2 attacks.
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "oo", ""},
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "ooo", "e1c1"},
      // Pinned piece: the legal list leaves its moves out.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", ""},
  };
  for (const Case& c : cases) {
    Board board = testing::boardFrom(c.fen);
    const Move expected = testing::findLegalMove(board, c.move);
    // Guards the table itself: a mistyped expected move would be found as none and could then pass
    // for a word that is rightly refused.
    ASSERT_EQ(expected.isNone(), std::string(c.move).empty()) << c.fen << " " << c.move;
    const std::string before = board.toFen();
    EXPECT_EQ(parseCoordinateMove(c.word, board), expected) << c.fen << " '" << c.word << "'";
    EXPECT_EQ(board.toFen(), before) << c.word;
  }
}

// Squares and castling words are both tried, since the castling squares depend on the side to move
// and here there is none.
TEST(CoordinateMove, NoSideToMoveNamesNoMove) {
  Board board = testing::boardFrom("D");
  board.setSideToMove(NoGame);
  EXPECT_TRUE(parseCoordinateMove("e2e4", board).isNone());
  EXPECT_TRUE(parseCoordinateMove("O-O", board).isNone());
}

}  // namespace
}  // namespace corvane
