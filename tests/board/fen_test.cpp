#include <gtest/gtest.h>

#include <string>

#include "board/board.h"

namespace corvane {
namespace {

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const std::string StartFen = std::string(Start) + " 0 0";

struct FenCase {
  std::string text;
  FenResult result;
  std::string written;  // toFen after a successful read; empty to skip
};

TEST(Fen, ReadAndWrite) {
  const std::string s = Start;
  const FenCase cases[] = {
      {"D", FenOk, StartFen},
      {s, FenOk, StartFen},
      {s + " 12 34", FenOk, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 34"},
      // The placement is one stream of squares: separators are optional or ignored.
      {"rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR w KQkq -", FenOk, StartFen},
      {"rnbqkbnr:pppppppp/-8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FenOk, StartFen},
      {"k7/8/8/8/8/8/8/7K w - -", FenOk, "k7/8/8/8/8/8/8/7K w - - 0 0"},
      {"4k3/8/8/8/8/8/8/K7 b - -", FenOk, "4k3/8/8/8/8/8/8/K7 b - - 0 0"},
      // Castling: unknown letters are passed over; a blank in first place is taken.
      {"r3k2r/8/8/8/8/8/8/R3K2R w qxK -", FenOk, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 0"},
      // En passant: a running sum of character values.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", FenOk,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq 6e- 0 2", FenOk,
       "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 2"},
      {s.substr(0, s.size() - 1) + "e9", FenInvalid, ""},
      {s.substr(0, s.size() - 1) + "e", FenOk, ""},  // text ends inside the field
      // Counters read like the C library's text-to-long conversion.
      {s + " 7x 3y", FenOk, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 3"},
      {s + " 5   -2", FenOk, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 -2"},
      {s + " 5 x", FenOk, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 0"},
      {s + " 1500000000 2000000000", FenOk,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1500000000 2000000000"},
      {s + " 123456789012345678901234567890 99999999999999", FenOk,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2147482623 2147482623"},
      {s + " 0", FenInvalid, ""},
      {s + " 0 ", FenInvalid, ""},
      {s + " later", FenOk, StartFen},
      // EPD operations are passed over.
      {s + " bm Qxf7+; id \"test 1\";", FenOk, StartFen},
      {s + " bm e4 d4; id \"two moves\"", FenOk, StartFen},
      {s + " bm Qxf7+ id \"test 1\";", FenInvalid, ""},
      {s + " bm Qxf7+; id \"test 1", FenInvalid, ""},
      {s + " bm", FenInvalid, ""},
      // Placement faults.
      {"rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FenBadChar, ""},
      {" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FenBadChar, ""},
      {"rnbqkbnr/pppppppp/8/8/0/8/PPPPPPPP/RNBQKBNR w KQkq -", FenBadChar, ""},
      {"rnbqkbnr/pppppppp/8/8/9/8/PPPPPPPP/RNBQKBNR w KQkq -", FenBadChar, ""},
      {"k7/8/8/8/8/8/8/KK6 w - -", FenBadKings, ""},
      {"8/8/8/8/8/8/8/K7 w - -", FenBadKings, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", FenInvalid, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ", FenInvalid, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq -", FenBadSide, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", FenInvalid, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ", FenInvalid, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", FenInvalid, ""},
      // Never outside the 32 entries or past h1.
      {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq -", FenInvalid, ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -", FenInvalid, ""},
      {"k7/8/8/8/8/8/8/7KP w - -", FenInvalid, ""},
      {"k7/8/8/8/8/8/8/K8 w - -", FenInvalid, ""},
      // A position where the side not to move is in check would let a king be taken.
      {"4k3/8/8/8/8/8/8/4RK2 w - -", FenInvalid, ""},
      {"4k3/8/8/8/8/8/8/4RK2 b - -", FenOk, "4k3/8/8/8/8/8/8/4RK2 b - - 0 0"},
      // Set-up repair: rights without their king and rook are dropped.
      {"4k3/8/8/8/8/8/8/4K3 w KQkq -", FenOk, "4k3/8/8/8/8/8/8/4K3 w - - 0 0"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq -", FenOk, "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 0"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", FenOk, "r3k2r/8/8/8/8/8/8/R2K3R w kq - 0 0"},
      // An en-passant square of the third or sixth rank is kept as written (the move
      // generator checks the passing pawn); a sum off those ranks could not be read
      // back, so it is dropped.
      {s.substr(0, s.size() - 1) + "e3 0 1", FenOk,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1"},
      {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", FenOk, "4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 0"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3e3", FenOk, "4k3/8/8/8/4P3/8/8/4K3 b - - 0 0"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e", FenOk, "4k3/8/8/8/4P3/8/8/4K3 b - - 0 0"},
  };
  for (const FenCase& c : cases) {
    Board board;
    EXPECT_EQ(board.setFromFen(c.text.c_str()), c.result) << c.text;
    if (c.result == FenOk) {
      EXPECT_EQ(board.consistencyError(), "") << c.text;
    }
    if (!c.written.empty()) {
      EXPECT_EQ(board.toFen(), c.written) << c.text;
    }
  }
}

TEST(Fen, EntriesFollowTheReadingOrder) {
  Board board;
  ASSERT_EQ(board.setFromFen("k7/8/8/8/8/8/8/7K w - -"), FenOk);
  EXPECT_EQ(board.blackKing, 0);
  EXPECT_EQ(board.whiteKing, 1);
  EXPECT_EQ(board.pieces[0].square, sq::a8);
  EXPECT_EQ(board.pieces[1].square, sq::h1);
  EXPECT_EQ(board.pieces[2].code, 0);
  EXPECT_EQ(board.sideToMove, White);
  EXPECT_EQ(board.castlingRights, 0);
}

TEST(Fen, SettingUpEmptiesTheHistory) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  MoveList list;
  board.legalMoves(White, list);
  board.makeMove(list[0]);
  ASSERT_EQ(board.undoTop, 1);
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  EXPECT_EQ(board.undoTop, 0);
}

TEST(Fen, WriterDigits) {
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/8/K7 w - -"), FenOk);
  const std::string fen = board.toFen();
  EXPECT_EQ(fen, "4k3/8/8/8/8/8/8/K7 w - - 0 0");
  ASSERT_EQ(board.setFromFen("r1b1k2r/p2p1p1p/8/8/8/8/P1P2P1P/R3K1NR w KQkq -"), FenOk);
  EXPECT_EQ(board.toFen(), "r1b1k2r/p2p1p1p/8/8/8/8/P1P2P1P/R3K1NR w KQkq - 0 0");
}

}  // namespace
}  // namespace corvane
