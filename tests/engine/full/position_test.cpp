#include "engine/full/position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "board/board.h"
#include "engine/full/bridge.h"
#include "engine/full/chess960.h"
#include "notation/coordinate.h"
#include "support/perft_cases.h"

namespace corvane::full {
namespace {

#ifdef CORVANE_SANITIZED
constexpr std::uint64_t LargestCheckedCount = 100000;
#else
constexpr std::uint64_t LargestCheckedCount = 5000000;
#endif

bool contains(const MoveList& list, Move m) {
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == m) return true;
  return false;
}

// Leaf count, checking at every node that the incremental key is the key
// from scratch, that the capture generator gives exactly the tactical moves,
// (less under-promotions), and that the pseudo-legality test agrees with the generator.
std::uint64_t perft(const Position& pos, int depth, std::mt19937& random) {
  EXPECT_EQ(pos.key(), pos.computeKey());
  MoveList all, legal, captures;
  pos.generate(all, false);
  pos.generateLegal(legal);
  if (!pos.inCheck()) {
    pos.generate(captures, true);
    int tactical = 0;
    for (int i = 0; i < all.count; ++i) {
      const Move m = all.moves[i];
      // Captures and queen promotions; under-promotions are left to the full list.
      if (!pos.isTactical(m) || (m.kind() == PromotionMove && m.promoted() != Queen)) continue;
      ++tactical;
      EXPECT_TRUE(contains(captures, m));
    }
    EXPECT_EQ(captures.count, tactical);
  }
  for (int i = 0; i < all.count; ++i) EXPECT_TRUE(pos.isPseudoLegal(all.moves[i]));
  const Move word(static_cast<std::uint16_t>(random()));
  EXPECT_EQ(pos.isPseudoLegal(word), contains(all, word)) << word.bits();
  if (depth == 1) return static_cast<std::uint64_t>(legal.count);
  std::uint64_t total = 0;
  for (int i = 0; i < legal.count; ++i) {
    Position next;
    pos.play(legal.moves[i], next);
    total += perft(next, depth - 1, random);
  }
  return total;
}

TEST(FullPosition, PerftOfTheStandardPositionsWithKeysAndGeneratorsChecked) {
  std::mt19937 random(7);
  for (const auto& c : testing::perftCases()) {
    Position pos;
    ASSERT_TRUE(pos.setFromFen(c.fen)) << c.fen;
    for (std::size_t d = 0; d < c.counts.size() && c.counts[d] <= LargestCheckedCount; ++d) {
      EXPECT_EQ(perft(pos, static_cast<int>(d) + 1, random), c.counts[d])
          << c.fen << " depth " << d + 1;
    }
  }
}

// The Chess960 suites ("FEN ;D1 n ;D2 n ..."), every node checked as above
// to the counts each case allows; corvane-perft counts the deeper levels.
// Line n of chess960-starts.epd is start n as chess960StartFen numbers it.
TEST(FullPosition, PerftOfTheChess960SuitesWithKeysAndGeneratorsChecked) {
  struct Suite {
    const char* file;
    int positions;
    std::uint64_t largestCount;
    bool numberedStarts;
  };
  const Suite suites[] = {
      {CORVANE_SOURCE_DIR "/tests/perft/chess960.epd", 100, LargestCheckedCount / 10, false},
      {CORVANE_SOURCE_DIR "/tests/perft/chess960-starts.epd", Chess960Starts,
       LargestCheckedCount / 100, true},
  };
  std::mt19937 random(960);
  for (const Suite& suite : suites) {
    std::ifstream in(suite.file);
    ASSERT_TRUE(in) << suite.file;
    int positions = 0;
    for (std::string line; std::getline(in, line);) {
      const std::size_t fields = line.find(';');
      const std::string fen = line.substr(0, fields);
      Position pos;
      ASSERT_EQ(pos.readFen(fen, true), FenError::None) << fen;
      if (suite.numberedStarts) {
        Position numbered;
        ASSERT_EQ(numbered.readFen(chess960StartFen(positions, positions), true), FenError::None);
        EXPECT_EQ(numbered.fen(CastlingNotation::Shredder) + " ", fen) << "start " << positions;
      }
      ++positions;
      for (std::size_t at = fields; at != std::string::npos; at = line.find(';', at + 1)) {
        int depth = 0;
        unsigned long long count = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + at, ";D%d %llu", &depth, &count), 2) << line;
        if (count > suite.largestCount) break;
        EXPECT_EQ(perft(pos, depth, random), count) << fen << " depth " << depth;
      }
    }
    EXPECT_EQ(positions, suite.positions) << suite.file;
  }
}

TEST(FullPosition, FenReaderRefusesWhatItCannotReadAndKeepsThePosition) {
  struct Case {
    const char* fen;
    bool chess960;
    FenError error;
  };
  const Case cases[] = {
      {"", false, FenError::Placement},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", false, FenError::Placement},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, FenError::Placement},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, FenError::Placement},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", false, FenError::Placement},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", false, FenError::Placement},
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", false, FenError::Kings},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", false, FenError::SideToMove},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false, FenError::None},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", false, FenError::Castling},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1", false, FenError::EnPassant},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 x", false, FenError::Counters},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 9999999999 1", false,
       FenError::Counters},
      {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", false, FenError::None},
      {"4k3/8/8/8/8/8/8/4K1r1 b - - 0 1", false, FenError::Check},
      // Chess960 refuses a right without its rook where standard chess drops it.
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", false, FenError::None},
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", true, FenError::Castling},
      {"4k3/8/8/8/8/8/8/4K2R w G - 0 1", true, FenError::Castling},
      {"4k3/8/8/8/8/8/8/4KR1R w HF - 0 1", true, FenError::Castling},  // two rooks, one wing
  };
  const char* before = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9";
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(pos.readFen(before), FenError::None);
    EXPECT_EQ(pos.readFen(c.fen, c.chess960), c.error) << c.fen;
    if (c.error != FenError::None) {
      EXPECT_EQ(pos.fen(), before) << c.fen;
    }
  }
}

TEST(FullPosition, FenRoundTripsInEachCastlingNotation) {
  struct Case {
    const char* read;  // as given: KQkq, X-FEN or Shredder-FEN
    const char* xfen;
    const char* shredder;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w HAha e6 0 2",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w HAha - 0 2"},
      // Chess960 with an inner rook beyond which another rook stands (X-FEN's file letter).
      {"1r2k1r1/8/8/8/8/8/8/RR2K2R w HBgb - 5 20", "1r2k1r1/8/8/8/8/8/8/RR2K2R w KBkq - 5 20",
       "1r2k1r1/8/8/8/8/8/8/RR2K2R w HBgb - 5 20"},
      // Double Chess960: each side its own back rank.
      {"rkrbbnnq/pppppppp/8/8/8/8/PPPPPPPP/BBNRKRQN b KQkq - 0 1",
       "rkrbbnnq/pppppppp/8/8/8/8/PPPPPPPP/BBNRKRQN b KQkq - 0 1",
       "rkrbbnnq/pppppppp/8/8/8/8/PPPPPPPP/BBNRKRQN b FDca - 0 1"},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(pos.readFen(c.read, true), FenError::None) << c.read;
    EXPECT_EQ(pos.fen(CastlingNotation::XFen), c.xfen);
    EXPECT_EQ(pos.fen(CastlingNotation::Shredder), c.shredder);
    for (const char* written : {c.xfen, c.shredder}) {
      Position again;
      ASSERT_EQ(again.readFen(written, true), FenError::None) << written;
      EXPECT_EQ(again.key(), pos.key()) << written;
      EXPECT_EQ(again.fen(CastlingNotation::Shredder), c.shredder) << written;
    }
  }
}

// The reader keeps what the game's board keeps of a standard FEN, so that a
// position read either way searches alike.
TEST(FullPosition, StandardFenReadsAsTheGameBoardReadsIt) {
  const char* fens[] = {
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 12 40",
      "r3k1r1/8/8/8/8/8/8/R4K1R w KQkq - 0 1",  // rights whose king or rook moved away
      "1r2k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",  // no pawn can take
  };
  for (const char* fen : fens) {
    Board board;
    ASSERT_EQ(board.setFromFen(fen), FenOk) << fen;
    Position viaBoard, direct;
    ASSERT_TRUE(positionOf(board, viaBoard)) << fen;
    ASSERT_EQ(direct.readFen(fen), FenError::None) << fen;
    EXPECT_EQ(direct.key(), viaBoard.key()) << fen;
    EXPECT_EQ(direct.fen(), viaBoard.fen()) << fen;
  }
  // Shredder-FEN letters name the same rights in standard chess too.
  Position shredder;
  ASSERT_EQ(shredder.readFen("r3k2r/8/8/8/8/8/8/R3K2R b HAh - 12 40"), FenError::None);
  EXPECT_EQ(shredder.fen(), "r3k2r/8/8/8/8/8/8/R3K2R b KQk - 12 40");
}

TEST(FullPosition, TheBridgeCarriesBoardMovesInAndPlainMovesOut) {
  Board board;
  ASSERT_EQ(board.setFromFen("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
            FenOk);
  Position pos;
  ASSERT_TRUE(positionOf(board, pos));
  MoveList legal;
  pos.generateLegal(legal);
  corvane::MoveList boardLegal;
  board.legalMoves(board.sideToMove, boardLegal);
  ASSERT_EQ(legal.count, boardLegal.count);
  for (const corvane::Move m : boardLegal) {
    const Move full = moveOf(m);
    EXPECT_NE(std::find(legal.moves, legal.moves + legal.count, full), legal.moves + legal.count)
        << coordinateText(m);
    EXPECT_EQ(plainMove(full), plainOf(m)) << coordinateText(m);
  }
  EXPECT_EQ(plainMove(Move()), PlainMove());
}

TEST(FullPosition, StaticExchangeTable) {
  struct Case {
    const char* fen;
    int from, to;  // bit squares
    int threshold;
    bool expected;
  };
  constexpr int b3 = 17, e5 = 36, d4 = 27, e4 = 28, d5 = 35, f3 = 21, e2 = 12, d1 = 3, d2 = 11;
  const Case cases[] = {
      // A pawn takes a defended pawn: even.
      {"4k3/8/3p4/4p3/3P4/8/8/4K3 w - - 0 1", d4, e5, 0, true},
      {"4k3/8/3p4/4p3/3P4/8/8/4K3 w - - 0 1", d4, e5, 1, false},
      // A queen takes a pawn defended by a pawn: loses the queen for a pawn.
      {"4k3/8/3p4/4p3/8/8/4Q3/4K3 w - - 0 1", e2, 36, 0, false},
      {"4k3/8/3p4/4p3/8/8/4Q3/4K3 w - - 0 1", e2, 36, -850, true},
      {"4k3/8/3p4/4p3/8/8/4Q3/4K3 w - - 0 1", e2, 36, -849, false},
      // Knight takes an undefended pawn.
      {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", f3, e5, 100, true},
      // Rook takes a pawn defended by a rook, backed by a second rook (x-ray).
      {"3rk3/8/8/3p4/8/8/8/3R2K1 w - - 0 1", d1, d5, 0, false},
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", d2, d5, 100, true},
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", d2, d5, 0, false},
      // Pawn takes a knight defended by a pawn.
      {"4k3/8/8/2p5/3n4/4P3/8/4K3 w - - 0 1", 20, d4, 200, true},
      // Queen takes a bishop that a pawn guards: bishop for queen.
      {"4k3/8/2p5/3b4/8/8/8/3QK3 w - - 0 1", d1, d5, 0, false},
      {"4k3/8/8/8/8/1p6/8/1Q2K3 w - - 0 1", 1, b3, 100, true},
      {"4k3/8/8/8/4p3/8/8/4R1K1 w - - 0 1", 4, e4, 100, true},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_TRUE(pos.setFromFen(c.fen)) << c.fen;
    MoveList legal;
    pos.generateLegal(legal);
    Move move;
    for (int i = 0; i < legal.count; ++i) {
      if (legal.moves[i].from() == c.from && legal.moves[i].to() == c.to) move = legal.moves[i];
    }
    ASSERT_FALSE(move.isNone()) << c.fen;
    EXPECT_EQ(pos.seeAtLeast(move, c.threshold), c.expected)
        << c.fen << " threshold " << c.threshold;
  }
}

TEST(FullPosition, InsufficientMaterial) {
  const std::pair<const char*, bool> cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},    {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/4KB2 b - - 0 1", true},   {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false}, {"4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", false},
  };
  for (const auto& [fen, expected] : cases) {
    Position pos;
    ASSERT_TRUE(pos.setFromFen(fen));
    EXPECT_EQ(pos.insufficientMaterial(), expected) << fen;
  }
}

}  // namespace
}  // namespace corvane::full
