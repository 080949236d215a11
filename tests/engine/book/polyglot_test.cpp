/*
 * Checks the reading of Polyglot books in stages: the position key, the move word, the sorted list
 * of entries and the walk through them. The walk starts from the initial position, finds entries
 * by key, turns their words into the generator's moves and reports each usable one to a visitor
 * before following it. A wrong key or a wrong conversion would therefore also hide everything
 * behind it. Small books made in memory give exact counts, and an installed GNU Chess book tries
 * the same path at full size.
 */
#include "engine/book/polyglot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "support/moves.h"
#include "support/positions.h"

namespace corvane {
namespace {

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* GnuChessBook = "/usr/share/games/gnuchess/book.bin";

// A Polyglot move word from coordinate text; the promotion letter is the fifth character.
std::uint16_t polyglotMove(const std::string& text) {
  const auto square = [&](int i) { return (text[i] - 'a') | (text[i + 1] - '1') << 3; };
  int promotion = 0;
  // The leading space makes n, b, r and q come out as 1 to 4 and leaves 0 for no promotion.
  if (text.size() > 4) promotion = std::string(" nbrq").find(text[4]);
  return static_cast<std::uint16_t>(square(2) | square(0) << 6 | promotion << 12);
}

TEST(PolyglotKey, MatchesThePublishedKeys) {
  struct Case {
    std::vector<std::string> moves;
    std::uint64_t key;
  };
  // The lines reach the special parts of the key. Polyglot counts the en-passant file only when a
  // pawn stands beside the one that just moved two squares, as after f7f5 with White on e5, but
  // not after e2e4. The king moves and a1a3 take away castling rights.
  const Case cases[] = {
      {{}, 0x463b96181691fc9cull},
      {{"e2e4"}, 0x823c9b50fd114196ull},
      {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ull},
      {{"e2e4", "d7d5", "e4e5"}, 0x662fafb965db29d4ull},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ull},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652a607ca3f242c1ull},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ull},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ull},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ull},
  };
  for (const Case& c : cases) {
    const Board board = testing::afterMoves(c.moves);
    EXPECT_EQ(polyglotKey(board, board.sideToMove), c.key) << c.moves.size() << " moves";
  }
}

TEST(PolyglotMove, ConvertsToTheGeneratorsWord) {
  struct Case {
    const char* fen;
    const char* polyglot;
    const char* move;  // "" when none
  };
  // Polyglot writes castling as the king moving onto its own rook, so e1h1 has to become e1g1.
  // With the rook still shut in, or without the right, the same word means nothing. A pawn
  // reaching the last rank needs its promotion piece, so a bare a7a8 gives none.
  const Case cases[] = {
      {Start, "e2e4", "e2e4"},
      {Start, "e2e5", ""},
      {Start, "e1h1", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "e8c8"},
      // Without the right the king cannot take its rook.
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1h1", ""},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a7a8q"},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", "a7b8n"},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", ""},
      // Pinned: the bishop may not leave the king's file.
      {"4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", ""},
  };
  for (const Case& c : cases) {
    Board board = testing::boardFrom(c.fen);
    MoveList moves;
    // The list comes from generate and not from legalMoves, so fromPolyglotMove has to refuse the
    // pinned bishop's move itself if the list contains it.
    board.generate(board.sideToMove, moves);
    const Move m = fromPolyglotMove(polyglotMove(c.polyglot), board, board.sideToMove, moves);
    EXPECT_EQ(m ? coordinateText(m) : "", c.move) << c.fen << " " << c.polyglot;
  }
}

struct Told {
  std::string fen;
  std::string move;
  int ply;
  std::uint32_t weight;
};

// Records each reported move in order. The position is kept as text, because the board is only a
// reference and the walk may change it after the call.
class Collector : public PolyglotVisitor {
 public:
  void move(const Board& board, int, Move m, int ply, std::uint32_t weight) override {
    told.push_back({board.toFen(), coordinateText(m), ply, weight});
  }
  std::vector<Told> told;
};

// Writes the 16-byte Polyglot record with the high byte first, the opposite of the program's own
// book: eight bytes of key, two of move, two of weight and four left at zero.
std::string bookBytes(const std::vector<PolyglotEntry>& entries) {
  std::string bytes;
  for (const PolyglotEntry& e : entries) {
    for (int i = 7; i >= 0; --i) bytes += static_cast<char>(e.key >> (8 * i));
    bytes += static_cast<char>(e.move >> 8);
    bytes += static_cast<char>(e.move);
    bytes += static_cast<char>(e.weight >> 8);
    bytes += static_cast<char>(e.weight);
    bytes += std::string(4, '\0');
  }
  return bytes;
}

TEST(PolyglotBook, WalksFromTheStartFollowingEveryWeightedMove) {
  const auto key = [](const std::vector<std::string>& moves) {
    const Board board = testing::afterMoves(moves);
    return polyglotKey(board, board.sideToMove);
  };
  // Stored out of order, with a last partial entry: the reader sorts and ignores it.
  const std::vector<PolyglotEntry> entries = {
      {key({"e2e4", "c7c5"}), polyglotMove("g1f3"), 1, 0},
      {key({}), polyglotMove("e2e4"), 10, 0},
      {key({}), polyglotMove("d2d4"), 0, 0},  // weight 0: never played
      {key({}), polyglotMove("e2e5"), 4, 0},  // not a legal move
      {key({"e2e4"}), polyglotMove("e7e5"), 3, 0},
      {key({"e2e4"}), polyglotMove("c7c5"), 5, 0},
      {key({"d2d4"}), polyglotMove("d7d5"), 5, 0},  // only behind the weight-0 move
  };
  // Five extra bytes cannot make a record of 16, so they must be counted as trailing and add no
  // entry.
  std::istringstream in(bookBytes(entries) + "12345");
  const PolyglotRead read = readPolyglotBook(in);
  EXPECT_EQ(read.trailingBytes, 5u);
  ASSERT_EQ(read.entries.size(), entries.size());
  EXPECT_TRUE(std::is_sorted(read.entries.begin(), read.entries.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));

  Collector all;
  const PolyglotWalk walk = walkPolyglotBook(read.entries, 10, all);
  // The three positions are the start, the one after e2e4 and the one after e2e4 c7c5. The
  // position after e7e5 has no entries and does not count, and the one after d2d4 is not reached.
  EXPECT_EQ(walk.positions, 3u);
  // Only e2e5 counts as unused; the move of weight 0 is passed over without being counted.
  EXPECT_EQ(walk.unusedMoves, 1u);
  std::map<std::string, int> plyOf;
  // Keying by the move's text works because no move of this small book is expected at two
  // different plies.
  for (const Told& t : all.told) plyOf[t.move] = t.ply;
  EXPECT_EQ(plyOf,
            (std::map<std::string, int>{{"e2e4", 0}, {"e7e5", 1}, {"c7c5", 1}, {"g1f3", 2}}));

  Collector shallow;
  walkPolyglotBook(read.entries, 2, shallow);
  // A limit of 2 covers plies 0 and 1: e2e4, e7e5 and c7c5 are told, and g1f3 at ply 2 is left
  // out.
  EXPECT_EQ(shallow.told.size(), 3u);
}

TEST(PolyglotBook, ConvertsTheGnuChessBook) {
  // The book belongs to a system package that may not be installed, so the test is skipped instead
  // of failing.
  if (!std::filesystem::exists(GnuChessBook)) GTEST_SKIP() << "needs gnuchess-book";
  std::ifstream in(GnuChessBook, std::ios::binary);
  const PolyglotRead read = readPolyglotBook(in);
  ASSERT_GT(read.entries.size(), 100000u);
  EXPECT_EQ(read.trailingBytes, 0u);

  class StartMoves : public PolyglotVisitor {
   public:
    void move(const Board&, int, Move m, int ply, std::uint32_t weight) override {
      ++moves;
      // Only moves from the starting position compete, and a later move of equal weight does not
      // replace the first.
      if (ply == 0 && weight > bestWeight) {
        bestWeight = weight;
        best = coordinateText(m);
      }
    }
    std::size_t moves = 0;
    std::uint32_t bestWeight = 0;
    std::string best;
  } visitor;
  const PolyglotWalk walk = walkPolyglotBook(read.entries, 500, visitor);
  // A wrong key for any castling or en-passant case would cut whole lines off.
  EXPECT_GT(walk.positions, 100000u);
  // Every weighted entry that the walk reaches must become a legal move; a single unused one would
  // point to a wrong conversion or a key matched to the wrong position.
  EXPECT_EQ(walk.unusedMoves, 0u);
  EXPECT_EQ(visitor.best, "e2e4");
}

}  // namespace
}  // namespace corvane
