/*
 * Tests move generation by counting and move making by undoing. The counts from perftCases are
 * compared with perft, and perftDivide must split one such total over the root moves in the order
 * legalMoves lists them. The last test makes and unmakes the moves of the same positions; a
 * Snapshot taken before each round trip is compared by expectRestored with the board afterwards.
 * That part uses pseudo-legal moves, so moves that leave a king in check must be undone just as
 * exactly.
 */
#include "perft/perft.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "support/perft_cases.h"

namespace corvane {
namespace {

#if defined(CORVANE_BOARD_CHECKS)
constexpr std::uint64_t NodeBudget = 1'000'000;  // every make and unmake is verified
#elif defined(CORVANE_SANITIZED)
constexpr std::uint64_t NodeBudget = 5'000'000;
#else
// The limit applies to a single depth of a position, not to the whole run.
constexpr std::uint64_t NodeBudget = 20'000'000;
#endif

using testing::PerftCase;
using testing::perftCases;

TEST(Perft, PublishedCountsWithinBudget) {
  for (const PerftCase& c : perftCases()) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk) << c.fen;
    const std::string before = board.toFen();
    // Entry d belongs to depth d + 1. The loop ends at the first count over the budget and leaves
    // the deeper ones out.
    for (std::size_t d = 0; d < c.counts.size() && c.counts[d] <= NodeBudget; ++d) {
      EXPECT_EQ(perft(board, board.sideToMove, static_cast<int>(d + 1)), c.counts[d])
          << c.fen << " depth " << d + 1;
    }
    EXPECT_EQ(board.toFen(), before);
    EXPECT_EQ(board.consistencyError(), "");
  }
}

TEST(Perft, DivideSumsToTotalInGenerationOrder) {
  Board board;
  // The numbers 48 and 2039 belong to the second table entry, so reordering the table breaks this
  // test.
  ASSERT_EQ(board.setFromFen(perftCases()[1].fen), FenOk);
  MoveList legal;
  board.legalMoves(White, legal);
  const auto roots = perftDivide(board, White, 2);
  // Must stop on a wrong size, since the roots are indexed below.
  ASSERT_EQ(roots.size(), 48u);
  std::uint64_t sum = 0;
  for (const PerftRootMove& r : roots) sum += r.nodes;
  EXPECT_EQ(sum, 2039u);
  for (int i = 0; i < legal.count; ++i) EXPECT_EQ(roots[i].move, legal[i]);
  EXPECT_EQ(coordinateText(roots[0].move), "d5d6");
}

TEST(Perft, MoveText) {
  Board board;
  ASSERT_EQ(board.setFromFen("1r2k3/P7/8/8/8/8/8/4K3 w - -"), FenOk);
  MoveList legal;
  board.legalMoves(White, legal);
  std::vector<std::string> texts;
  for (Move m : legal) texts.push_back(coordinateText(m));
  // The generation order is fixed here: the push before the capture, and for each of them queen,
  // knight, bishop, rook.
  const std::vector<std::string> prefix = {"a7a8q", "a7a8n", "a7a8b", "a7a8r",
                                           "a7b8q", "a7b8n", "a7b8b", "a7b8r"};
  // Keeps begin() + 8 within the list.
  ASSERT_GE(texts.size(), prefix.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8), prefix);
}

// Everything a made-and-unmade move must give back. The table may differ only in
// where the restored captured piece sits.
struct Snapshot {
  // Covers all 128 numbers of the board array, the gaps between the rows included, so a stray
  // write there is noticed too.
  std::uint8_t codes[128];
  PieceEntry pieces[PieceSlots];
  int castling, side, nonPawn, blackPlies, ep, undoTop, whiteKingSquare, blackKingSquare;

  explicit Snapshot(const Board& b)
      : castling(b.castlingRights),
        side(b.sideToMove),
        nonPawn(b.nonPawnPlies),
        blackPlies(b.blackPlies),
        ep(b.epSquare),
        undoTop(b.undoTop),
        whiteKingSquare(b.pieces[b.whiteKing].square),
        blackKingSquare(b.pieces[b.blackKing].square) {
    for (int s = 0; s < 128; ++s) codes[s] = static_cast<std::uint8_t>(b.codeAt(s));
    for (int e = 0; e < PieceSlots; ++e) pieces[e] = b.pieces[e];
  }
};

// An ASSERT leaves this function alone, so the caller goes on with its next move after a failure.
void expectRestored(const Snapshot& before, const Board& after, Move m, const char* fen) {
  const Snapshot now(after);
  SCOPED_TRACE(std::string(fen) + " move " + coordinateText(m));
  for (int s = 0; s < 128; ++s) ASSERT_EQ(now.codes[s], before.codes[s]) << "square " << s;
  EXPECT_EQ(now.castling, before.castling);
  EXPECT_EQ(now.side, before.side);
  EXPECT_EQ(now.nonPawn, before.nonPawn);
  EXPECT_EQ(now.blackPlies, before.blackPlies);
  EXPECT_EQ(now.ep, before.ep);
  EXPECT_EQ(now.undoTop, before.undoTop);
  EXPECT_EQ(now.whiteKingSquare, before.whiteKingSquare);
  EXPECT_EQ(now.blackKingSquare, before.blackKingSquare);
  // The pawn taken en passant stands one row behind the target. For white's e5 to d6, the target
  // is 83 and the pawn is on 83 - 16 = 67, which is d5.
  const int capturedSquare =
      m.isEnPassant() ? (m.isBlackMover() ? m.to() + 16 : m.to() - 16) : m.to();
  for (int e = 0; e < PieceSlots; ++e) {
    const PieceEntry& was = before.pieces[e];
    const PieceEntry& is = now.pieces[e];
    // The square of an entry that is empty both before and after is not compared.
    if (was.code == is.code && (was.code == 0 || was.square == is.square)) continue;
    ASSERT_NE(m.captured(), 0) << "entry " << e << " changed without a capture";
    // A restored piece may return in another free entry: its old entry is then empty and a
    // formerly empty one holds it. Both must name the captured square, and any other change is a
    // fault.
    const bool vacated = is.code == 0 && was.square == capturedSquare;
    const bool refilled = was.code == 0 && is.square == capturedSquare;
    EXPECT_TRUE(vacated || refilled) << "entry " << e << " " << was.code << "@" << was.square
                                     << " -> " << is.code << "@" << is.square;
  }
  EXPECT_EQ(after.consistencyError(), "");
}

// Every move of every position, and of every position one ply further.
TEST(MakeUnmake, RoundTripRestoresEverything) {
  for (const PerftCase& c : perftCases()) {
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk);
    const int side = board.sideToMove;
    MoveList moves;
    // The side is passed by hand, here and for the replies, since no toggleSide follows makeMove
    // in this test.
    board.generate(side, moves);
    const auto roundTrip = [&](Move m) {
      const Snapshot before(board);
      board.makeMove(m);
      board.unmakeMove(m);
      expectRestored(before, board, m, c.fen);
    };
    for (Move m : moves) {
      roundTrip(m);
      board.makeMove(m);
      MoveList replies;
      board.generate(opponentOf(side), replies);
      for (Move r : replies) roundTrip(r);
      // Undone last, after its replies, because moves come back in reverse order.
      board.unmakeMove(m);
    }
  }
}

}  // namespace
}  // namespace corvane
