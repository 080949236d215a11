#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "notation/coordinate.h"
#include "perft/perft.h"

namespace corvane {
namespace {

std::string join(const MoveList& list, int fromSquare = -1) {
  std::ostringstream out;
  for (Move m : list) {
    if (fromSquare >= 0 && m.from() != fromSquare) continue;
    if (out.tellp() > 0) out << ' ';
    out << coordinateText(m);
  }
  return out.str();
}

struct OrderCase {
  const char* name;
  const char* fen;
  int fromSquare;  // -1: the whole list
  const char* expected;
};

// Pseudo-legal lists (before the legality filter), in generation order.
TEST(Generate, FixedOrder) {
  const OrderCase cases[] = {
      {"start white", "D", -1,
       "a2a4 a2a3 b2b4 b2b3 c2c4 c2c3 d2d4 d2d3 e2e4 e2e3 f2f4 f2f3 g2g4 g2g3 h2h4 h2h3 "
       "b1a3 b1c3 g1f3 g1h3"},
      {"start black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -1,
       "b8a6 b8c6 g8f6 g8h6 a7a5 a7a6 b7b5 b7b6 c7c5 c7c6 d7d5 d7d6 e7e5 e7e6 f7f5 f7f6 "
       "g7g5 g7g6 h7h5 h7h6"},
      {"promotions Q N B R, step then captures", "n1b4k/1P6/8/8/8/8/8/7K w - -", 0x61,
       "b7b8q b7b8n b7b8b b7b8r b7a8q b7a8n b7a8b b7a8r b7c8q b7c8n b7c8b b7c8r"},
      {"en passant before the step", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0x44, "e5d6 e5e6"},
      {"each pawn its own en passant", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6", -1,
       "c5d6 c5c6 e5d6 e5e6 e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"black en passant", "4k3/8/8/8/4pP2/8/8/4K3 b - f3", 0x34, "e4f3 e4e3"},
      // A typed en-passant square whose passing pawn is missing, or whose target is
      // occupied, gives no capture (it would take a piece that is not there).
      {"no passing pawn behind the target", "4k3/8/8/8/4p3/8/8/4K3 b - f3", 0x34, "e4e3"},
      {"occupied target", "4k3/8/8/8/4pP2/5N2/8/4K3 b - f3", 0x34, "e4e3 e4f3"},
      {"own pawn behind the target", "4k3/8/8/3PP3/8/8/8/4K3 w - d6", 0x44, "e5e6"},
      {"castling first, queen side then king side", "4k3/8/8/8/8/8/8/R3K2R w KQ -", sq::e1,
       "e1c1 e1g1 e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"black castling", "r3k2r/8/8/8/8/8/8/4K3 b kq -", sq::e8,
       "e8c8 e8g8 e8d8 e8f8 e8f7 e8e7 e8d7"},
      {"attacked b1 does not stop queen side", "1r2k3/8/8/8/8/8/8/R3K3 w Q -", sq::e1,
       "e1c1 e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"attacked d1 stops queen side", "3rk3/8/8/8/8/8/8/R3K3 w Q -", sq::e1,
       "e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"attacked g1 stops king side", "4k1r1/8/8/8/8/8/8/4K2R w K -", sq::e1,
       "e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ -", sq::e1,
       "e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"occupied b1 stops queen side", "4k3/8/8/8/8/8/8/RN2K3 w Q -", sq::e1,
       "e1d1 e1d2 e1e2 e1f2 e1f1"},
      {"black pawn on a2 promotes straight and onto b1", "4k3/8/8/8/8/8/p7/1N2K3 b - -", 0x10,
       "a2a1q a2a1n a2a1b a2a1r a2b1q a2b1n a2b1b a2b1r"},
      {"slider rays stop at pieces", "4k3/8/8/8/8/1p6/8/R3K3 w - -", 0,
       "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1"},
      {"knight jumps", "4k3/8/8/8/8/8/8/N3K3 w - -", 0, "a1b3 a1c2"},
      {"bishop directions", "4k3/8/8/8/8/8/1p6/2B1K3 w - -", 2, "c1b2 c1d2 c1e3 c1f4 c1g5 c1h6"},
      {"queen directions", "4k3/8/8/8/8/8/1P6/Q3K3 w - -", 0,
       "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1"},
  };
  for (const OrderCase& c : cases) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.name;
    MoveList list;
    board.generate(board.sideToMove, list);
    EXPECT_EQ(join(list, c.fromSquare), c.expected) << c.name;
  }
}

TEST(Generate, MoveWords) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  MoveList list;
  board.generate(White, list);
  Move e2e4;
  e2e4.setMover(Pawn);
  e2e4.setFrom(0x14);
  e2e4.setTo(0x34);
  e2e4.setFlags(MoveDoublePush);
  EXPECT_EQ(list[8], e2e4);

  struct WordCase {
    const char* fen;
    const char* move;
    std::uint32_t word;
  };
  const WordCase cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6",
       0x53 | 0x44 << 8 | 1 << 16 | 1 << 20 | MoveEnPassant},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n",
       0x70 | 0x61 << 8 | 4 << 16 | 1 << 20 | 3 << 25 | MovePromotion},
      {"r3k3/8/8/8/8/8/8/R3K3 b - -", "a8a1", 0x00 | 0x70 << 8 | 4 << 16 | 12 << 20},
      {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", 0x72 | 0x74 << 8 | 14 << 20 | MoveCastleQueenside},
  };
  for (const WordCase& c : cases) {
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.fen;
    list.clear();
    board.generate(board.sideToMove, list);
    bool found = false;
    for (Move m : list) {
      if (coordinateText(m) != c.move) continue;
      found = true;
      EXPECT_EQ(m.word(), c.word) << c.move;
    }
    EXPECT_TRUE(found) << c.move;
  }
}

TEST(Generate, AppendsAndNeverWritesPastTheList) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  MoveList list;
  list.count = MaxMoves - 5;
  board.generate(White, list);
  EXPECT_EQ(list.count, MaxMoves);
  EXPECT_EQ(coordinateText(list[MaxMoves - 5]), "a2a4");
  EXPECT_EQ(coordinateText(list[MaxMoves - 1]), "c2c4");
}

// Pawns on their last rank only come from edit mode; their rules would look
// outside the square array, so they yield nothing.
TEST(Generate, PawnOnItsLastRankYieldsNothing) {
  Board board;
  ASSERT_EQ(board.setFromFen("8/8/8/8/8/8/8/k6K w - -"), FenOk);
  board.addPiece(Pawn, sq::h8);
  board.addPiece(Pawn, sq::a8);
  board.setSideToMove(Black);
  board.addPiece(Pawn, sq::b1);
  board.addPiece(Pawn, sq::h1 - 1);
  board.repairSetUp();
  MoveList list;
  board.generate(White, list);
  EXPECT_EQ(join(list), "h1g1 h1g2 h1h2");
  list.clear();
  board.generate(Black, list);
  EXPECT_EQ(join(list), "a1a2 a1b2");
  EXPECT_GT(perft(board, White, 3), 0u);
}

struct LegalCase {
  const char* name;
  const char* fen;
  const char* legal;
  int inCheck;
};

TEST(Legal, FilterAndCheck) {
  const LegalCase cases[] = {
      {"pinned rook keeps the pin line", "4r1k1/8/8/8/8/8/4R3/4K3 w - -",
       "e2e3 e2e4 e2e5 e2e6 e2e7 e2e8 e1d1 e1d2 e1f2 e1f1", 0},
      {"en passant exposing the king along the rank", "8/8/8/KPp4r/8/8/8/7k w - c6",
       "a5a6 a5b6 a5a4 b5b6", 0},
      {"king keeps off the other king and defended pieces", "8/8/8/8/8/2pk4/1p6/1K6 w - -", "b1a2",
       0},
      {"mated", "R5k1/5ppp/8/8/8/8/8/6K1 b - -", "", 1},
      {"stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - -", "", 0},
  };
  for (const LegalCase& c : cases) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.name;
    MoveList list;
    board.legalMoves(board.sideToMove, list);
    EXPECT_EQ(join(list), c.legal) << c.name;
    EXPECT_EQ(board.inCheck(board.sideToMove), c.inCheck) << c.name;
  }
}

TEST(Attack, ByKindAndDirection) {
  struct AttackCase {
    const char* fen;
    int square;
    int side;
    int attacked;
  };
  const AttackCase cases[] = {
      {"4k3/8/8/8/3p4/8/8/4K3 w - -", 0x22, White, 1},  // black pawn d4 hits c3
      {"4k3/8/8/8/3p4/8/8/4K3 w - -", 0x44, White, 0},  // ... not e5
      {"4k3/8/8/8/3p4/8/8/4K3 w - -", 0x23, White, 0},  // ... nor d3
      {"4k3/8/8/8/3P4/8/8/4K3 b - -", 0x44, Black, 1},  // white pawn d4 hits e5
      {"4k3/8/8/8/3P4/8/8/4K3 b - -", 0x22, Black, 0},
      {"4k3/8/8/8/3n4/8/8/4K3 w - -", 0x14, White, 1},  // knight
      {"4k3/8/8/8/3n4/8/8/4K3 w - -", 0x24, White, 0},
      {"4k3/8/8/8/8/8/8/r3K3 w - -", sq::d1, White, 1},   // rook along the rank
      {"4k3/8/8/8/8/8/8/rN2K3 w - -", sq::d1, White, 0},  // blocked
      {"4k3/8/8/8/8/8/8/b3K3 w - -", sq::d1, White, 0},   // bishop does not slide straight
      {"4k3/8/8/8/8/8/6q1/4K3 w - -", sq::h1, White, 1},  // queen diagonal
      {"8/8/8/8/8/3k4/8/7K w - -", 0x13, White, 1},       // king next to it
      {"8/8/8/8/8/3k4/8/7K w - -", sq::d1, White, 0},     // king two away
  };
  for (const AttackCase& c : cases) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.fen;
    EXPECT_EQ(board.isAttacked(c.square, c.side), c.attacked) << c.fen << " " << c.square;
  }
}

TEST(Attack, SideWithoutColourTestsTheWhiteKingAgainstEveryPiece) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  EXPECT_EQ(board.inCheck(White), 0);
  EXPECT_EQ(board.inCheck(NoGame), 1);  // the queen beside it counts as an enemy
  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/3p4/4K3 w - -"), FenOk);
  EXPECT_EQ(board.inCheck(White), 1);
  EXPECT_EQ(board.inCheck(NoGame), 0);  // pawns attack only the two real colours
}

// The search tests a king's step without making it: the answer must be the check
// test after the move, for x-rays through the square the king leaves, defended
// and undefended captures, and steps next to the other king.
TEST(Attack, KingStepWithoutMakingMatchesTheCheckAfterIt) {
  const char* fens[] = {
      "4k3/8/8/8/r3K3/8/8/8 w - -",    // the rook's ray goes on through e4
      "4k3/8/8/3q4/4K3/8/8/8 w - -",   // the queen beside the king: taking it
      "4k3/8/8/3qr3/4K3/8/8/8 w - -",  // ... defended by the rook behind
      "8/8/8/2k5/8/2K5/8/8 w - -",     // kings one step apart
      "4k3/8/8/2b5/8/8/4K3/8 b - -",   // black to move, the white king stepping
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
      "8/8/3p4/1Pp4r/1K3p2/6k1/4P1P1/1R6 w - c6",
  };
  for (const char* fen : fens) {
    Board board;
    ASSERT_EQ(board.setFromFen(fen), FenOk) << fen;
    for (int side : {White, Black}) {
      MoveList list;
      board.generate(side, list);
      for (Move m : list) {
        if (m.moverType() != King || m.isCastle()) continue;
        Board made = board;
        made.makeMove(m);
        EXPECT_EQ(board.attackedAfterKingStep(m.from(), m.to(), side), made.inCheck(side))
            << fen << " " << coordinateText(m);
      }
    }
  }
}

}  // namespace
}  // namespace corvane
