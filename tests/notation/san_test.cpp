/*
 * Checks the two directions of the program's own move notation. moveToSan writes a move with the
 * pseudo-legal list as its guide, and sanToMove finds the move for a text in the legal list;
 * neither is handed the board, so the list decides what a text can mean. The table tests pick
 * their moves from such lists by coordinate text with testing::listedMove. The last test joins
 * both directions and shows that the two different lists fit together.
 */
#include "notation/san.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "support/moves.h"
#include "support/positions.h"

namespace corvane {
namespace {

TEST(SquareNames, NamesAndParsesSquares) {
  struct Case {
    int square;
    const char* name;
  };
  const Case cases[] = {{0, "a1"}, {7, "h1"},   {52, "e4"},  {112, "a8"}, {119, "h8"},
                        {8, "?2"}, {104, "?8"}, {120, "??"}, {127, "??"}, {-1, "??"}};
  for (const Case& c : cases) EXPECT_EQ(squareName(c.square), c.name) << c.square;

  // Two characters are read and the rest is ignored, so H8x is h8. Failure has to be -1 because 0
  // is a1.
  const struct {
    const char* text;
    int square;
  } parses[] = {{"e4", 52}, {"E4", 52}, {"a1", 0},  {"h8", 119}, {"H8x", 119}, {"i1", -1},
                {"a9", -1}, {"a0", -1}, {"4e", -1}, {"e", -1},   {"", -1}};
  for (const auto& p : parses) EXPECT_EQ(parseSquare(p.text), p.square) << p.text;
}

// The from-square is written in full, never as a lone file or rank, when another piece of the same
// kind could go to the same square. Promotions carry it even for a single pawn, as in e7e8=Q. A
// pawn capture shortens to its file, as in exd5, unless a second pawn can take there too.
TEST(MoveToSan, WritesFullFromSquareOnlyWhenNeeded) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  };
  const Case cases[] = {
      {"D", "g1f3", "Nf3"},
      {"D", "e2e4", "e4"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", "exd5"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nb1d2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nf3d2"},
      // The knight on e2 is pinned, but the list is pseudo-legal, so b1-c3 still needs its square.
      {"4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1", "b1c3", "Nb1c3"},
      {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "f3e5", "Nxe5"},
      {"4k3/R4p2/8/8/8/8/8/4KR2 w - - 0 1", "f1f7", "Rf1xf7"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "c4d5", "c4xd5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4d5", "e4xd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e7e8=Q"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e7e8=N"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8b", "e7e8=B"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", "e7e8=R"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "e7xd8=Q"},
      {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1n", "b2xa1=N"},
      {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "e8d7", "Kd7"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
  };
  for (const Case& c : cases) {
    Board board = testing::boardFrom(c.fen);
    MoveList pseudo;
    board.generate(board.sideToMove, pseudo);
    const Move move = testing::listedMove(pseudo, c.move);
    // Catches a coordinate text that names no generated move before moveToSan is asked about it.
    ASSERT_FALSE(move.isNone()) << c.fen << " " << c.move;
    EXPECT_EQ(moveToSan(move, pseudo), c.san) << c.fen << " " << c.move;
  }
}

// Reads more loosely than readSan in some ways and more strictly in others. Rd1 with two rooks
// takes the first in the list instead of reporting an ambiguity, and an unknown promotion letter
// gives a queen. Yet e8=Q finds nothing, because a promotion without capture needs its from-square
// here, and Nxe5 finds nothing when e5 is empty.
TEST(SanToMove, ReadsTheWritersFormsAndShortPawnCaptures) {
  struct Case {
    const char* fen;
    const char* san;
    const char* move;  // "" when the text names no move
  };
  const Case cases[] = {
      {"D", "Nf3", "g1f3"},
      {"D", "Nf3+", "g1f3"},
      {"D", "e4", "e2e4"},
      {"D", "e5", ""},
      {"D", "O-O", ""},
      {"D", "", ""},
      {"D", "N", ""},
      {"D", "x", ""},
      {"D", "+", ""},
      {"D", "Ni1f3", ""},
      {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 2 3", "Qxf7#", "h5f7"},
      {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 2 3", "Qxf7", "h5f7"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O+", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
      // A full from-square picks its piece, a1 (square 0) included; without one the
      // first piece in list order (the table order a1 before f1) is taken.
      {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "Ra1d1", "a1d1"},
      {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "Rf1d1", "f1d1"},
      {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "Rd1", "a1d1"},
      {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "Rb1d1", ""},
      // The short form takes only a pawn of its file, whichever comes first in the list.
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "exd5", "e4d5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "cxd5", "c4d5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "fxd5", ""},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "ixd5", ""},
      {"4k3/8/2n5/1P1P4/8/8/8/4K3 w - - 0 1", "dxc6", "d5c6"},
      {"4k3/8/2n5/1P1P4/8/8/8/4K3 w - - 0 1", "bxc6", "b5c6"},
      {"4k3/8/8/8/1p1p4/2N5/8/4K3 b - - 0 1", "dxc3", "d4c3"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4xd5", "e4d5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "c4xd5", "c4d5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
      {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "Nxe5", ""},
      {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "Ne5", "f3e5"},
      {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "Nf3e5", "f3e5"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=Q", ""},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8=Q", "e7e8q"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8=N+", "e7e8n"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8=B", "e7e8b"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8=R", "e7e8r"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", "e7e8q"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7xd8=N", "e7d8n"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7xd8=X", "e7d8q"},
      {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2xa1=R", "b2a1r"},
      {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b1=Q", ""},
      {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "Kd7", "e8d7"},
  };
  for (const Case& c : cases) {
    Board board = testing::boardFrom(c.fen);
    MoveList legal;
    board.legalMoves(board.sideToMove, legal);
    const Move expected = testing::listedMove(legal, c.move);
    // Guards the table itself: a mistyped move would also come back as none and could then agree
    // with a failed reading.
    ASSERT_EQ(expected.isNone(), std::string(c.move).empty()) << c.fen << " " << c.move;
    EXPECT_EQ(sanToMove(c.san, legal), expected) << c.fen << " '" << c.san << "'";
  }

  // With no moves to choose from, even a well-formed text must give none.
  MoveList empty;
  EXPECT_TRUE(sanToMove("e4", empty).isNone());
}

// Every legal move's text, written against the pseudo-legal list, reads back to
// that move from the legal list: the game file depends on it.
TEST(San, EveryLegalMoveReadsBack) {
  // These positions crowd together the texts that could collide: several knights or queens with
  // shared targets, castling for both sides, en passant on f6, and promotions with and without a
  // capture.
  const char* positions[] = {
      "D",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "4k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
      "N3k2N/8/8/3N4/8/8/8/N3K2N w - - 0 1",
      "4k3/8/8/8/3Q1Q2/8/3Q1Q2/4K3 w - - 0 1",
  };
  for (const char* fen : positions) {
    Board board = testing::boardFrom(fen);
    MoveList pseudo, legal;
    // The pseudo-legal list holds the legal moves and more, so the writer adds a from-square at
    // least as often as the reader needs one. The reverse pairing could let a short text fit two
    // moves.
    board.generate(board.sideToMove, pseudo);
    board.legalMoves(board.sideToMove, legal);
    // Without this a position with no moves would pass unchecked.
    ASSERT_GT(legal.count, 0) << fen;
    for (Move m : legal) {
      const std::string san = moveToSan(m, pseudo);
      // The longest form is a capturing promotion with its from-square, such as e7xd8=Q, at 7
      // characters. Check marks are not part of the text.
      EXPECT_LE(san.size(), 7u) << san;
      EXPECT_EQ(sanToMove(san.c_str(), legal), m) << fen << " " << san;
    }
  }
}

}  // namespace
}  // namespace corvane
