#include "engine/classic/evaluate.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"

namespace corvane {
namespace {

struct Worked {
  const char* name;
  const char* fen;
  int whiteScore;  // evaluate for white; black's is its negative
};

// Hand-worked scores. Square values are read from white's side; black reads the
// mirrored rank. Kings use the endgame table when the opponent's bishops,
// knights, rooks and queens are worth at most 1400.
const Worked kWorked[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    // Each pawn isolated with an opposing pawn on its file (-20), neither passed.
    {"mirrored e-pawns", "4k3/4p3/8/8/8/8/4P3/4K3 w - -", 0},
    // 80 + 12, passed +184, isolated and unopposed -30; both kings 10000 - 5.
    {"lone pawn on e5", "4k3/8/8/4P3/8/8/8/4K3 w - -", 246},
    // e2 60, e3 84; each doubled -5, isolated -30, passed 2 x its value.
    {"doubled pawns", "4k3/8/8/8/8/4P3/4P3/4K3 w - -", 60 + 84 - 10 - 60 + 2 * 60 + 2 * 84},
    // Black's queen and rook are exactly 1400: white's king on g1 uses the
    // endgame table (-5) and g2 gets no shield. 80 + 9995 - 900 - 500 - 9995,
    // then isolated -30 and passed +160.
    {"1400 leaves the endgame table", "r2qk3/8/8/8/8/8/6P1/6K1 w - -", -1320 + 130},
    // Rook, bishop and two knights are 1420: king middle-game table on g1 (+10),
    // shield on g2 (+20). White 100 + 10010; black 500 + 280 + 290 + 290 + 9995;
    // pawn isolated -30, passed +200.
    {"1420 brings the middle-game table and shield", "r1bnkn2/8/8/8/8/8/6P1/6K1 w - -",
     10110 - 11355 + 170},
    // Black king g8 with white's material at 1700: f7 is 80 + 20 + shield 20.
    // White 500 + 280 + 900 + 9995; black 10010 + 120; black's pawn -30 + 240.
    {"black shield on the second rank", "6k1/5p2/8/8/8/8/8/R1BQK3 w - -", 11675 - 10130 - 210},
    // f6: 80 + 3 + shield 10; passed +186, isolated -30.
    {"black shield on the third rank", "6k1/8/5p2/8/8/8/8/R1BQK3 w - -", 11675 - 10103 - 156},
    // g5: 80 + 4 + shield 5; passed +178, isolated -30.
    {"black shield on the fourth rank", "6k1/8/8/6p1/8/8/8/R1BQK3 w - -", 11675 - 10099 - 148},
    // The same pawn with the black king on e8 (middle table, e1's 0): no
    // shield. f7 100, passed +200, isolated -30.
    {"no shield off the wing", "4k3/5p2/8/8/8/8/8/R1BQK3 w - -", 11675 - 10000 - 100 - 170},
    // Endgame tables: every corner, a8 and a1 included, is 10000 - 5; d5 for
    // black reads d4's 10.
    {"king on a1", "8/8/8/3k4/8/8/8/K7 w - -", 9995 - 10010},
    {"king on a8", "K7/8/8/3k4/8/8/8/8 w - -", 9995 - 10010},
    // Edge files: the missing neighbour file has no pawns. h2 and a7 are each
    // isolated and unopposed (-30) and both blocked from passing by nothing:
    // h2 is 80 + 20, a7 for black is a2's 80 + 0.
    {"edge-file pawns", "4k3/p7/8/8/8/8/7P/4K3 w - -", (100 - 30 + 200) - (80 - 30 + 160)},
    // Pawns on neighbouring files stop each other passing even when they have
    // already gone by: e5 92, d3 for black 80 + 16, each isolated -30.
    {"passed test looks at files only", "4k3/8/8/4P3/8/3p4/8/4K3 w - -", (92 - 30) - (96 - 30)},
};

TEST(Evaluate, WorkedScoresForBothSides) {
  for (const Worked& w : kWorked) {
    SCOPED_TRACE(w.name);
    Board board;
    ASSERT_EQ(board.setFromFen(w.fen), FenOk);
    Evaluator evaluator;
    evaluator.prepare(board);
    EXPECT_EQ(evaluator.evaluate(board, White), w.whiteScore);
    EXPECT_EQ(evaluator.evaluate(board, Black), -w.whiteScore);
  }
}

TEST(Evaluate, TablesStayAsTheRootBuiltThem) {
  // Built with the king on g1 in a middle game, the shield follows g2's pawn
  // even after the king has walked away.
  Board board;
  ASSERT_EQ(board.setFromFen("r1bnkn2/8/8/8/8/8/6P1/6K1 w - -"), FenOk);
  Evaluator evaluator;
  evaluator.prepare(board);
  const int before = evaluator.evaluate(board, White);
  MoveList moves;
  board.legalMoves(White, moves);
  Move kingToF1;
  for (Move m : moves)
    if (m.from() == sq::g1 && m.to() == sq::f1) kingToF1 = m;
  ASSERT_TRUE(kingToF1);
  board.makeMove(kingToF1);
  // Only the king's square value changes: g1 10 to f1 -20.
  EXPECT_EQ(evaluator.evaluate(board, White), before - 30);
  board.unmakeMove(kingToF1);
}

TEST(Evaluate, CapturedEntriesAddNothing) {
  // After a capture the freed entry still holds its old square.
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - -"), FenOk);
  Evaluator evaluator;
  evaluator.prepare(board);
  MoveList moves;
  board.legalMoves(White, moves);
  Move capture;
  for (Move m : moves)
    if (m.captured() != 0) capture = m;
  ASSERT_TRUE(capture);
  board.makeMove(capture);
  Board same;
  ASSERT_EQ(same.setFromFen("4k3/8/8/3P4/8/8/8/4K3 w - -"), FenOk);
  EXPECT_EQ(evaluator.evaluate(board, White), evaluator.evaluate(same, White));
  board.unmakeMove(capture);
}

TEST(Evaluate, PartsAfterAMoveMatchTheMadePosition) {
  // Pawn captures, promotions and en passant change the pawn terms; each
  // position is walked twice, so the second pass reads terms found by the first,
  // and the root's tables are built again between positions.
  const char* fens[] = {
      "4k3/1P3p2/8/2pP4/1P2p3/5P2/6pp/R3K2R w KQ c6",
      "r3k2r/pp3ppp/8/3pP3/2P5/8/PP3PPP/R3K2R b KQkq -",
      "4k3/8/8/3p4/4P3/8/8/4K3 w - -",
  };
  Evaluator evaluator;
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Board board;
    ASSERT_EQ(board.setFromFen(fen), FenOk);
    evaluator.prepare(board);
    const int side = board.sideToMove;
    const EvaluationBase base = evaluator.base(board);
    MoveList moves;
    board.legalMoves(side, moves);
    for (int pass = 0; pass < 2; ++pass)
      for (Move m : moves) {
        const EvaluationBase after = evaluator.afterMove(base, m);
        const int leaf = evaluator.totalAfter(base, m);
        board.makeMove(m);
        const EvaluationBase made = evaluator.base(board);
        board.unmakeMove(m);
        EXPECT_EQ(after.total(), made.total());
        EXPECT_EQ(leaf, made.total());
        EXPECT_EQ(after.passedFiles[0], made.passedFiles[0]);
        EXPECT_EQ(after.passedFiles[1], made.passedFiles[1]);
      }
  }
}

}  // namespace
}  // namespace corvane
