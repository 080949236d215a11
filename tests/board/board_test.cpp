/*
 * Checks the board's bookkeeping in three states: untouched, filled from a FEN, and edited by hand
 * into something no game would reach. Every test builds its own Board, so none depends on another.
 * The later ones rely on repairSetUp and dropStaleEnPassant being separate steps: the first leaves
 * a doubtful en-passant square alone, the second removes it.
 */
#include "board/board.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Board, FreshBoardIsEmptyWithNoGame) {
  Board board;
  EXPECT_EQ(board.sideToMove, NoGame);
  EXPECT_EQ(board.castlingRights, AllCastlingRights);
  EXPECT_EQ(board.whiteKing, NoEntry);
  EXPECT_EQ(board.firstFreeEntry(), 0);
  for (int s = 0; s < 128; ++s) EXPECT_TRUE(board.isEmpty(s));
  EXPECT_EQ(board.consistencyError(), "");
  // Toggling from NoGame gives 0, so alternation is checked only after a side is set.
  board.toggleSide();
  EXPECT_EQ(board.sideToMove, 0);
  board.setSideToMove(White);
  board.toggleSide();
  EXPECT_EQ(board.sideToMove, Black);
  board.toggleSide();
  EXPECT_EQ(board.sideToMove, White);
}

TEST(Board, StartPositionTableOrder) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  // Entries follow FEN reading order, a8 to h1, so the kings on file 4 get entries 4 and 24 + 4 =
  // 28.
  const int rank8[] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(board.pieces[f].code, Black + rank8[f]);
    EXPECT_EQ(board.pieces[f].square, sq::a8 + f);
    EXPECT_EQ(board.pieces[8 + f].code, Black + Pawn);
    EXPECT_EQ(board.pieces[16 + f].code, White + Pawn);
    EXPECT_EQ(board.pieces[24 + f].code, White + rank8[f]);
    EXPECT_EQ(board.pieces[24 + f].square, sq::a1 + f);
  }
  EXPECT_EQ(board.blackKing, 4);
  EXPECT_EQ(board.whiteKing, 28);
  EXPECT_EQ(board.firstFreeEntry(), NoEntry);
  EXPECT_EQ(board.consistencyError(), "");
}

TEST(Board, RepairDropsWhatCannotBeUsed) {
  Board board;
  ASSERT_EQ(board.setFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"), FenOk);
  board.emptySquare(sq::h1);
  board.emptySquare(sq::a8);
  // Packed as target, origin << 8, mover << 20: a quiet rook move a1 to b1 that also leaves one
  // undo record to clear.
  board.makeMove(Move(sq::b1 | sq::a1 << 8 | Rook << 20));
  // Set after makeMove, which would overwrite it.
  board.epSquare = 0x24;  // e3 without the pawn that passed it
  ASSERT_EQ(board.undoTop, 1);
  board.repairSetUp();
  EXPECT_EQ(board.castlingRights, BlackKingside);  // the rook left a1; h1 and a8 are empty
  EXPECT_EQ(board.epSquare, 0x24);                 // kept: generation checks the pawn
  EXPECT_EQ(board.undoTop, 0);
  board.dropStaleEnPassant();
  EXPECT_EQ(board.epSquare, 0);
}

TEST(Board, StaleEnPassantIsDroppedOnlyWhenItDoesNotFit) {
  // Squares are rank * 16 + file, so e3 is 2 * 16 + 4 = 0x24. The first case is kept although no
  // black pawn could capture there; the last fails because the pawn on e4 is black.
  const struct {
    const char* fen;
    int kept;
  } cases[] = {
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", 0x24}, {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0x53},
      {"4k3/8/8/8/8/8/8/4K3 b - e3", 0},      {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", 0},
      {"4k3/8/8/8/4p3/8/8/4K3 b - e3", 0},
  };
  for (const auto& c : cases) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.fen;
    board.dropStaleEnPassant();
    EXPECT_EQ(board.epSquare, c.kept) << c.fen;
  }
}

}  // namespace
}  // namespace corvane
