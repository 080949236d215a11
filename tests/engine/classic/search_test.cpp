#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "engine/classic/evaluate.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/classic/reference_search.h"
#include "notation/coordinate.h"

namespace corvane {
namespace {

#ifdef CORVANE_SANITIZED
constexpr int DeepestCheckedDepth = 4;
#else
constexpr int DeepestCheckedDepth = 5;
#endif

void setUp(Board& board, const char* fen) { ASSERT_EQ(board.setFromFen(fen), FenOk) << fen; }

int sideOf(const Board& board) { return board.sideToMove; }

// fromTo key of a move given by two square names.
int key(const char* from, const char* to) {
  auto square = [](const char* name) { return (name[0] - 'a') + 16 * (name[1] - '1'); };
  return square(from) * 256 + square(to);
}

std::string moveText(Move m) { return m ? coordinateText(m) : "none"; }

struct Position {
  const char* name;
  const char* fen;
};

const Position kPositions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"after e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
    {"open game", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -"},
    {"tactical, both castlings",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"queen's gambit structure", "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -"},
    {"en passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6"},
    {"race to promote", "8/1P4k1/8/8/8/8/5Kp1/8 w - -"},
    {"capturing promotion", "r3k3/1P6/8/8/8/8/8/4K3 w q -"},
    {"back-rank mate in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - -"},
    {"scholar's mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -"},
    {"stalemate trap", "k7/8/8/1Q6/8/8/8/K7 w - -"},
    {"stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - -"},
    {"mated", "7k/6Q1/6K1/8/8/8/8/8 b - -"},
    {"pawn endgame", "8/8/4k3/8/4P3/4K3/8/8 w - -"},
    {"black to move, pieces hanging",
     "r1b1k2r/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PP2PPPP/R1BQKB1R b KQkq -"},
    {"rooks and castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
};

TEST(Search, AgreesWithTheReferenceOnMoveScoreNodesHistoryAndTableOrder) {
  // The portable code too, which a processor with the extensions never runs otherwise.
  for (const bool extensions : {true, false})
    for (const Position& p : kPositions) {
      for (int depth = 1; depth <= DeepestCheckedDepth; ++depth) {
        SCOPED_TRACE(std::string(p.name) + " at depth " + std::to_string(depth) +
                     (extensions ? "" : ", portable code"));
        Board board, referenceBoard;
        setUp(board, p.fen);
        setUp(referenceBoard, p.fen);
        const std::string before = board.toFen();
        FixedDepthSearch engine;
        engine.allowProcessorExtensions(extensions);
        testing::ReferenceSearch reference(referenceBoard);

        const Move chosen = engine.chooseMove(board, {.depth = depth});
        const int referenceScore = reference.run(sideOf(referenceBoard), depth);

        EXPECT_EQ(moveText(chosen), moveText(reference.best));
        EXPECT_EQ(chosen, reference.best);
        EXPECT_EQ(engine.bestMove(), chosen);
        EXPECT_EQ(engine.rootScore(), referenceScore);
        EXPECT_EQ(engine.nodeCount(), reference.nodes);
        int historyDifferences = 0;
        for (int k = 0; k < HistorySize; ++k)
          historyDifferences += engine.historyAt(k) != reference.historyAt(k);
        EXPECT_EQ(historyDifferences, 0);
        // Same trial moves made and unmade in the same order leave the same table order.
        for (int e = 0; e < PieceSlots; ++e) {
          EXPECT_EQ(board.pieces[e].code, referenceBoard.pieces[e].code) << "entry " << e;
          if (board.pieces[e].code != 0) {
            EXPECT_EQ(board.pieces[e].square, referenceBoard.pieces[e].square) << "entry " << e;
          }
        }
        EXPECT_EQ(board.toFen(), before);
        EXPECT_EQ(board.consistencyError(), "");
      }
    }
}

TEST(Search, EvaluationAgreesWithTheReferenceForBothSides) {
  for (const Position& p : kPositions) {
    SCOPED_TRACE(p.name);
    Board board;
    setUp(board, p.fen);
    FixedDepthSearch engine;
    const FixedSearchRequest request{.depth = 1};
    engine.chooseMove(board, request);  // builds the tables for this root
    testing::ReferenceSearch reference(board);
    EXPECT_EQ(engine.alphaBeta(board, request, White, 0, -RootWindow, RootWindow),
              reference.evaluate(White));
    EXPECT_EQ(engine.alphaBeta(board, request, Black, 0, -RootWindow, RootWindow),
              reference.evaluate(Black));
  }
}

TEST(Search, DeepestDepthUsesAListPerDepth) {
  // Two bare kings keep a depth-14 tree small; every level must keep its own
  // list, and counters that would pass the int32 maximum saturate.
  Board board, referenceBoard;
  setUp(board, "8/8/3k4/8/8/4K3/8/8 w - -");
  setUp(referenceBoard, "8/8/3k4/8/8/4K3/8/8 w - -");
  FixedDepthSearch engine;
  testing::ReferenceSearch reference(referenceBoard);
  const Move m = engine.chooseMove(board, {.depth = MaxSearchPly});
  EXPECT_EQ(engine.rootScore(), reference.run(White, MaxSearchPly));
  EXPECT_EQ(m, reference.best);
  EXPECT_EQ(engine.nodeCount(), reference.nodes);
  // Deep enough for some counters to reach the int32 maximum and stay there.
  int saturated = 0;
  for (int k = 0; k < HistorySize; ++k) saturated += engine.historyAt(k) == INT32_MAX;
  EXPECT_GT(saturated, 0);
}

TEST(Search, MateInOneIsSeenFromDepthTwoOnly) {
  struct Case {
    const char* fen;
    const char* mate;  // from and to squares
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8"},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", "a8a1"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "h5f7"},
  };
  for (const Case& c : cases) {
    for (int depth = 1; depth <= 3; ++depth) {
      SCOPED_TRACE(std::string(c.fen) + " at depth " + std::to_string(depth));
      Board board;
      setUp(board, c.fen);
      FixedDepthSearch engine;
      const Move m = engine.chooseMove(board, {.depth = depth});
      if (depth == 1) {
        EXPECT_NE(moveText(m), c.mate);
        EXPECT_LT(engine.rootScore(), -MatedScore);
      } else {
        EXPECT_EQ(moveText(m), c.mate);
        EXPECT_EQ(engine.rootScore(), -MatedScore);
      }
    }
  }
}

TEST(Search, NoLegalMoveGivesNoMoveAndTheMateOrStalemateScore) {
  struct Case {
    const char* fen;
    int score;
  };
  const Case cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", MatedScore},
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", StalemateScore},
      {"k7/P7/K7/8/8/8/8/8 b - -", StalemateScore},
  };
  for (const Case& c : cases) {
    for (int depth : {1, 4}) {
      SCOPED_TRACE(std::string(c.fen) + " at depth " + std::to_string(depth));
      Board board;
      setUp(board, c.fen);
      FixedDepthSearch engine;
      EXPECT_EQ(engine.chooseMove(board, {.depth = depth}), Move());
      EXPECT_EQ(engine.rootScore(), c.score);
      EXPECT_EQ(engine.nodeCount(), 1);
    }
  }
}

// With a window no move can fail to exceed, the first legal move searched cuts
// off and is the only one to earn history: that shows which move the ordering
// put first, and what a cutoff at that distance from the root adds.
struct FirstMove {
  const char* name;
  const char* fen;
  int side;
  int cutKey;  // fromTo of the move searched first
};

TEST(Search, OrderingPutsCapturesFirstThenPromotionsThenHistory) {
  const FirstMove cases[] = {
      // No capture, no history: equal scores keep the highest list position,
      // the last generated move.
      {"quiet ties", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", White,
       key("g1", "h3")},
      {"quiet ties, black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", Black,
       key("h7", "h6")},
      // A king taking a pawn has the lowest capture score (128), still above a
      // quiet promotion (32).
      {"capture before promotion", "4k3/1P6/8/8/8/8/p7/K7 w - -", White, key("a1", "a2")},
      {"promotion before quiet", "4k3/1P6/8/8/8/8/8/K7 w - -", White, key("b7", "b8")},
      // Pawn takes queen (10*5-1) beats queen takes queen (10*5-5) beats a
      // capturing promotion of a rook (10*4-1).
      {"most valuable victim, least valuable attacker", "r3k3/1P6/8/3q4/2P5/8/8/3QK3 w - -", White,
       key("c4", "d5")},
      // The moving piece's type, not its colour, weighs a capture: queen takes
      // pawn (10-5) beats king takes pawn (10-6, the 128 floor) for black too.
      {"black capture", "q7/8/8/8/4k3/P3P3/8/7K b - -", Black, key("a8", "a3")},
  };
  for (const FirstMove& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    setUp(board, c.fen);
    FixedDepthSearch engine;
    engine.reset();
    EXPECT_EQ(engine.alphaBeta(board, {.depth = 2}, c.side, 1, -RootWindow, -RootWindow + 1),
              -RootWindow + 1);
    EXPECT_EQ(engine.historyAt(c.cutKey), 2);
    std::int64_t total = 0;
    for (int k = 0; k < HistorySize; ++k) total += engine.historyAt(k);
    EXPECT_EQ(total, 2);
  }
}

TEST(Search, CutoffAddsTwoToThePowerOfItsDistanceFromTheRoot) {
  struct Case {
    int maxDepth;
    int depth;
    int increment;
  };
  // At remaining depth 1 or 2 only the node called cuts off: its first child
  // searches the mirrored window, where nothing exceeds alpha.
  const Case cases[] = {{2, 1, 2}, {6, 1, 32}, {14, 1, 8192}, {3, 2, 2}, {6, 2, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxDepth) + "/" + std::to_string(c.depth));
    Board board;
    setUp(board, "4k3/8/8/8/8/8/8/4K2R w K -");
    FixedDepthSearch engine;
    engine.reset();
    engine.alphaBeta(board, {.depth = c.maxDepth}, White, c.depth, -RootWindow, -RootWindow + 1);
    std::int64_t total = 0;
    for (int k = 0; k < HistorySize; ++k) total += engine.historyAt(k);
    EXPECT_EQ(total, c.increment);
  }
}

TEST(Search, HistoryCountersSaturateInsteadOfOverflowing) {
  Board board;
  setUp(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  FixedDepthSearch engine;
  const FixedSearchRequest deepest{.depth = MaxSearchPly};
  engine.reset();
  // Each call cuts off on g1h3 at remaining depth 1 and adds 2^13.
  const int calls = (INT32_MAX >> 13) + 3;
  for (int i = 0; i < calls; ++i)
    engine.alphaBeta(board, deepest, White, 1, -RootWindow, -RootWindow + 1);
  EXPECT_EQ(engine.historyAt(key("g1", "h3")), INT32_MAX);
  // A saturated counter still orders first.
  engine.alphaBeta(board, deepest, White, 1, -RootWindow, -RootWindow + 1);
  EXPECT_EQ(engine.historyAt(key("g1", "h3")), INT32_MAX);
}

TEST(Search, LargeHistoryCountersKeepTheOrderOfTheReference) {
  // Counters from 2^22 on no longer share a word with the list position. White
  // has no capture, so the window trick keeps rewarding the last generated move,
  // Kh1-h2, a poor one: searched first, it rarely cuts off and the moves after
  // it are chosen among equal scores.
  Board board, referenceBoard;
  const char* fen = "r1bqkb1r/pppp1ppp/2n1pn2/8/4P3/5N1P/PPPPBPP1/RNBQ1R1K w kq -";
  setUp(board, fen);
  setUp(referenceBoard, fen);
  FixedDepthSearch engine;
  const FixedSearchRequest deepest{.depth = MaxSearchPly};
  engine.reset();
  engine.prepareEvaluation(board);
  testing::ReferenceSearch reference(referenceBoard);
  const int pushes = (1 << 22) / (1 << 13) + 88;
  for (int i = 0; i < pushes; ++i) {
    engine.alphaBeta(board, deepest, White, 1, -RootWindow, -RootWindow + 1);
    reference.search(White, 1, -RootWindow, -RootWindow + 1, MaxSearchPly);
  }
  ASSERT_GT(engine.historyAt(key("h1", "h2")), 1 << 22);
  EXPECT_EQ(engine.alphaBeta(board, deepest, White, 3, -RootWindow, RootWindow),
            reference.search(White, 3, -RootWindow, RootWindow, MaxSearchPly));
  EXPECT_EQ(engine.nodeCount(), reference.nodes);
  int historyDifferences = 0;
  for (int k = 0; k < HistorySize; ++k)
    historyDifferences += engine.historyAt(k) != reference.historyAt(k);
  EXPECT_EQ(historyDifferences, 0);
}

TEST(Search, ResetClearsNodesBestMoveAndHistory) {
  Board board;
  setUp(board, "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -");
  FixedDepthSearch engine;
  const Move m = engine.chooseMove(board, {.depth = 4});
  ASSERT_NE(m, Move());
  ASSERT_GT(engine.nodeCount(), 0);
  int nonZero = 0;
  for (int k = 0; k < HistorySize; ++k) nonZero += engine.historyAt(k) != 0;
  ASSERT_GT(nonZero, 0);
  engine.reset();
  EXPECT_EQ(engine.nodeCount(), 0);
  EXPECT_EQ(engine.bestMove(), Move());
  for (int k = 0; k < HistorySize; ++k) ASSERT_EQ(engine.historyAt(k), 0) << k;
}

TEST(Search, DepthStaysWithinTheListsThereAre) {
  // The depth a search took shows in what a cutoff one ply above the leaves
  // adds: 2^(depth - 1).
  Board board;
  setUp(board, "4k3/8/8/8/8/8/8/4K2R w K -");
  const int cases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {14, 14}, {15, MaxSearchPly}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    FixedDepthSearch engine;
    engine.reset();
    engine.alphaBeta(board, {.depth = c[0]}, White, 1, -RootWindow, -RootWindow + 1);
    std::int64_t total = 0;
    for (int k = 0; k < HistorySize; ++k) total += engine.historyAt(k);
    EXPECT_EQ(total, std::int64_t{1} << (c[1] - 1));
  }
}

TEST(Search, NoSideToMoveSearchesNothing) {
  Board board;
  setUp(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  board.sideToMove = NoGame;
  FixedDepthSearch engine;
  EXPECT_EQ(engine.chooseMove(board, {}), Move());
  EXPECT_EQ(engine.nodeCount(), 0);
}

}  // namespace
}  // namespace corvane
