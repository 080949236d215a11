#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "perft/perft.h"

namespace corvane {
namespace {

Move findMove(const Board& board, int side, const std::string& text) {
  MoveList list;
  board.generate(side, list);
  for (Move m : list) {
    if (coordinateText(m) == text) return m;
  }
  ADD_FAILURE() << "no move " << text;
  return Move();
}

struct MakeCase {
  const char* fen;
  const char* move;
  const char* after;  // toFen once the move is made (the side to move is not switched)
};

TEST(MakeMove, EffectsAndUndo) {
  const MakeCase cases[] = {
      {"D", "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 0"},
      {"D", "g1f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 1 0"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 0", "e7e5",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 0", "e1e2", "r3k2r/8/8/8/8/8/4K3/R6R w kq - 1 0"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 0", "a1a2", "r3k2r/8/8/8/8/8/R7/4K2R w Kkq - 1 0"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 0", "h1h8", "r3k2R/8/8/8/8/8/8/R3K3 w Qq - 1 0"},
      {"4k3/8/8/8/8/8/8/rN2K2R b K - 0 0", "a1a2", "4k3/8/8/8/8/8/r7/1N2K2R b K - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 0", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 w kq - 1 0"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 0", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R w kq - 1 0"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 0", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R b KQ - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 0", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R b KQ - 1 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 4", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 w - - 3 4"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 0", "d4e3", "4k3/8/8/8/8/4p3/8/4K3 b - - 0 1"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", "1Q2k3/8/8/8/8/8/8/4K3 w - - 0 0"},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - -", "a2b1n", "4k3/8/8/8/8/8/8/1n2K3 b - - 0 1"},
  };
  for (const MakeCase& c : cases) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.fen;
    const std::string before = board.toFen();
    const Move m = findMove(board, board.sideToMove, c.move);
    board.makeMove(m);
    EXPECT_EQ(board.toFen(), c.after) << c.move;
    EXPECT_EQ(board.undoTop, 1);
    EXPECT_EQ(board.consistencyError(), "") << c.move;
    board.unmakeMove(m);
    EXPECT_EQ(board.toFen(), before) << c.move;
    EXPECT_EQ(board.undoTop, 0);
    EXPECT_EQ(board.consistencyError(), "") << c.move;
  }
}

TEST(MakeMove, PromotionKeepsThePawnsEntry) {
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/1P6/8/8/8/8/8/4K3 w - -"), FenOk);
  ASSERT_EQ(board.entryAt(0x61), 1);
  const Move m = findMove(board, White, "b7b8q");
  board.makeMove(m);
  EXPECT_EQ(board.entryAt(0x71), 1);
  EXPECT_EQ(board.pieces[1].code, White + Queen);
  board.unmakeMove(m);
  EXPECT_EQ(board.entryAt(0x61), 1);
  EXPECT_EQ(board.pieces[1].code, White + Pawn);
}

// A captured piece comes back in the lowest free entry, so after an earlier
// capture it moves forward in the table and in generation order.
TEST(MakeMove, RestoredPieceTakesTheLowestFreeEntry) {
  Board board;
  // Entries: rook a8 0, king e8 1, pawn d7 2, pawn e5 3, rook a1 4, king e1 5, rook f1 6.
  ASSERT_EQ(board.setFromFen("r3k3/3p4/8/4P3/8/8/8/R3Kr2 w - -"), FenOk);
  board.makeMove(findMove(board, White, "a1a8"));
  EXPECT_EQ(board.pieces[0].code, 0);
  EXPECT_EQ(board.firstFreeEntry(), 0);
  board.makeMove(findMove(board, Black, "d7d5"));
  EXPECT_EQ(board.epSquare, 0x53);

  const Move ep = findMove(board, White, "e5d6");
  board.makeMove(ep);
  EXPECT_EQ(board.pieces[2].code, 0);
  EXPECT_TRUE(board.isEmpty(0x43));
  board.unmakeMove(ep);
  EXPECT_EQ(board.pieces[0].code, Black + Pawn);
  EXPECT_EQ(board.pieces[0].square, 0x43);
  EXPECT_EQ(board.entryAt(0x43), 0);

  const Move takeF1 = findMove(board, White, "e1f1");
  board.makeMove(takeF1);
  board.unmakeMove(takeF1);
  EXPECT_EQ(board.pieces[2].code, Black + Rook);
  EXPECT_EQ(board.pieces[2].square, sq::f1);
  EXPECT_EQ(board.pieces[6].code, 0);
  EXPECT_EQ(board.entryAt(sq::f1), 2);
  MoveList list;
  board.generate(Black, list);
  EXPECT_EQ(coordinateText(list[0]), "d5d4");
  EXPECT_EQ(board.consistencyError(), "");
}

// The search skips the make for plainly legal captures at its last ply; the
// table re-entry it then applies must leave exactly what make and unmake leave.
TEST(MakeMove, ReenteringACaptureMatchesMakeAndUnmake) {
  const char* fens[] = {
      "r3k3/3p4/8/4P3/8/8/8/R3Kr2 w - -",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
  };
  for (const char* fen : fens) {
    Board start;
    ASSERT_EQ(start.setFromFen(fen), FenOk);
    // Free some low entries first: every capture of white, made and unmade,
    // then one capture left made, so black's captures meet a lower free entry.
    MoveList first;
    start.generate(White, first);
    for (Move m : first) {
      if (m.captured() == 0) continue;
      start.makeMove(m);
      break;
    }
    for (int side : {White, Black}) {
      MoveList list;
      start.generate(side, list);
      for (Move m : list) {
        if (m.captured() == 0 || m.captured() == King || m.isEnPassant()) continue;
        SCOPED_TRACE(std::string(fen) + " " + coordinateText(m));
        Board made = start;
        made.makeMove(m);
        made.unmakeMove(m);
        Board reentered = start;
        reentered.reenterCaptured(m.to());
        for (int e = 0; e < PieceSlots; ++e) {
          EXPECT_EQ(reentered.pieces[e].code, made.pieces[e].code) << "entry " << e;
          if (made.pieces[e].code != 0) {
            EXPECT_EQ(reentered.pieces[e].square, made.pieces[e].square) << "entry " << e;
          }
        }
        for (int s = 0; s < 128; ++s) EXPECT_EQ(reentered.entryAt(s), made.entryAt(s));
        EXPECT_EQ(reentered.consistencyError(), "");
      }
    }
  }
}

// Only a hand-built position lets a king be taken; the references stay sound.
TEST(MakeMove, TakenKingIsRestoredWithItsReference) {
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/8/4K3 w - -"), FenOk);
  board.addPiece(Queen, 0x64);  // e7, giving check to the side not to move
  const Move m = findMove(board, White, "e7e8");
  ASSERT_EQ(m.captured(), King);
  board.makeMove(m);
  EXPECT_EQ(board.blackKing, NoEntry);
  EXPECT_EQ(board.consistencyError(), "");
  EXPECT_EQ(board.inCheck(Black), 0);  // reads the empty sentinel, square a1
  MoveList list;
  board.generate(Black, list);
  EXPECT_EQ(list.count, 0);
  board.unmakeMove(m);
  EXPECT_EQ(board.blackKing, 0);
  EXPECT_EQ(board.pieces[0].code, Black + King);
  EXPECT_EQ(board.consistencyError(), "");
}

// More made moves than the stacks hold never write past them; the last ones
// still unmake correctly.
TEST(MakeMove, LongRunsStayInsideTheUndoStacks) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  const std::string start = board.toFen();
  const int plies = UndoCapacity + 200;
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<Move> made;
  for (int i = 0; i < plies; ++i) {
    made.push_back(findMove(board, i % 2 ? Black : White, shuffle[i % 4]));
    board.makeMove(made.back());
  }
  EXPECT_EQ(board.undoTop, plies);
  for (int i = plies - 1; i >= 0; --i) board.unmakeMove(made[i]);
  EXPECT_EQ(board.undoTop, 0);
  EXPECT_EQ(board.toFen(), start);
}

}  // namespace
}  // namespace corvane
