#include <gtest/gtest.h>

#include "board/board.h"

namespace corvane {
namespace {

int liveCount(const Board& b) {
  int n = 0;
  for (int e = 0; e < PieceSlots; ++e) n += b.pieces[e].code != 0;
  return n;
}

TEST(Edit, AddReplacesThePieceOnItsSquare) {
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/8/3QK3 w - -"), FenOk);  // k 0, Q 1, K 2
  board.addPiece(Rook, sq::d1);
  // The entry is taken before the old piece leaves, so the rook gets entry 3.
  EXPECT_EQ(board.entryAt(sq::d1), 3);
  EXPECT_EQ(board.codeAt(sq::d1), White + Rook);
  EXPECT_EQ(board.pieces[1].code, 0);
  EXPECT_EQ(liveCount(board), 3);
  EXPECT_EQ(board.consistencyError(), "");

  board.setSideToMove(Black);
  board.addPiece(Knight, sq::a1);  // into the freed entry 1, in the current colour
  EXPECT_EQ(board.entryAt(sq::a1), 1);
  EXPECT_EQ(board.codeAt(sq::a1), Black + Knight);
}

TEST(Edit, ClearThenKingUsesEntryZero) {
  Board board;
  ASSERT_EQ(board.setFromFen("r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 5 9"), FenOk);
  board.clearBoard();
  for (int s = 0; s < 128; ++s) EXPECT_TRUE(board.isEmpty(s));
  EXPECT_EQ(liveCount(board), 0);
  EXPECT_EQ(board.castlingRights, AllCastlingRights);  // only squares and entries change
  EXPECT_EQ(board.epSquare, 0x24);
  EXPECT_EQ(board.nonPawnPlies, 5);
  EXPECT_EQ(board.sideToMove, Black);
  board.addPiece(King, sq::a1);
  EXPECT_EQ(board.entryAt(sq::a1), 0);
  EXPECT_EQ(board.blackKing, 0);
  EXPECT_EQ(board.codeAt(sq::a1), Black + King);
}

TEST(Edit, RefusedAddsPlaceNothing) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  const std::string full = board.toFen();
  board.addPiece(Queen, 0x34);  // all 32 entries live
  board.addPiece(Queen, sq::e1);
  EXPECT_EQ(board.toFen(), full);

  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/8/4K3 w - -"), FenOk);
  const std::string few = board.toFen();
  board.addPiece(Queen, -1);    // a square name that did not parse
  board.addPiece(Queen, 0x08);  // off the board
  board.addPiece(0, 0x34);
  board.addPiece(7, 0x34);
  board.setSideToMove(NoGame);
  board.addPiece(Queen, 0x34);  // no current colour
  board.emptySquare(-1);
  board.emptySquare(200);
  board.emptySquare(0x34);  // already empty
  board.setSideToMove(White);
  EXPECT_EQ(board.toFen(), few);
  EXPECT_EQ(board.consistencyError(), "");
}

TEST(Edit, KingReferencesAfterRemoval) {
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/8/4K3 w - -"), FenOk);  // k 0, K 1
  board.emptySquare(sq::e1);
  EXPECT_EQ(board.whiteKing, 1);  // left on the freed entry
  board.addPiece(Rook, sq::a1);   // takes entry 1: the reference must not name it
  EXPECT_NE(board.whiteKing, 1);
  EXPECT_EQ(board.consistencyError(), "");
  board.addPiece(King, sq::h1);
  EXPECT_EQ(board.whiteKing, 2);
  board.emptySquare(sq::h1);
  board.repairSetUp();
  EXPECT_EQ(board.whiteKing, NoEntry);
  EXPECT_EQ(board.blackKing, 0);
  EXPECT_EQ(board.consistencyError(), "");
}

}  // namespace
}  // namespace corvane
