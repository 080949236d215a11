/*
 * Feeds a book builder with games and weighted book moves, writes its file into memory and on to
 * disk, and loads that file with the program's own book reader. The builder is therefore judged
 * mostly by what a lookup answers, not by its internal tables. Additions for the same position and
 * move add up, and writing then settles on one move for each position that qualifies. A few checks
 * read fixed byte offsets in the output, so they depend on the 135-byte entry layout that the
 * reader shares.
 */
#include "engine/book/book_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/book/book.h"
#include "notation/coordinate.h"
#include "support/positions.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

using testing::boardFrom;

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One row feeds both kinds of evidence. A row of two games with one point each adds two points in
// all, while a weight makes a single book addition however many games there are.
struct Addition {
  const char* fen;
  const char* move;
  int games;             // visits from games, each with points
  std::uint32_t points;  // per visit
  std::uint32_t weight;  // a book's weight; 0 for none
};

// The move is parsed against the position, so a mistyped row fails here instead of adding an empty
// move. With zero games the loop adds nothing, which lets a row carry a book weight alone. The ply
// affects where the position lands in the written file.
void add(BookBuilder& builder, const Addition& a, int ply = 0) {
  Board board = boardFrom(a.fen);
  const Move m = parseCoordinateMove(a.move, board);
  ASSERT_TRUE(m) << a.move;
  for (int i = 0; i < a.games; ++i) builder.addGameMove(board, board.sideToMove, m, ply, a.points);
  if (a.weight > 0) builder.addBookMove(board, board.sideToMove, m, ply, a.weight);
}

class BookBuilderFile : public testing::InTempDirectory {
 protected:
  // Writes the book and loads it as the program does.
  std::size_t writeAndLoad(const BookBuilder& builder, const BookBuilder::Options& options,
                           OpeningBook& book) {
    std::ostringstream bytes;
    const std::size_t count = builder.write(bytes, options);
    write("corvane.bk", bytes.str());
    // The file is a four-byte count followed by entries of 135 bytes: 128 squares, three state
    // bytes and a four-byte move. Three positions would give 4 + 405 = 409 bytes. This must be
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(bytes.str().size(), 4 + 135 * count);
    EXPECT_TRUE(book.load("corvane.bk"));
    return count;
  }
};

TEST_F(BookBuilderFile, ChoosesOneMovePerPosition) {
  using Choice = BookBuilder::Choice;
  // Each case puts its additions on the starting position, so at most one entry is written and
  // White's lookup there shows the choice.
  struct Case {
    const char* name;
    std::vector<Addition> additions;
    BookBuilder::Options options;
    const char* chosen;  // "" when the position is not written
  };
  // The defaults accept a move seen in a single game and prefer the most played one.
  const BookBuilder::Options both{};
  // The values are the fewest games a position needs, whether White's and then Black's positions
  // are written, and how to choose. By score, one game worth 2 points beats three games worth 0.
  const BookBuilder::Options byScore{1, true, true, Choice::BestScore};
  // The minimum is held against the position's total, not one move's: two games of e2e4 alone fall
  // short, but one more of g1f3 makes three and e2e4 is written.
  const BookBuilder::Options minThree{3, true, true, Choice::MostPlayed};
  const Case cases[] = {
      {"the most played move", {{Start, "e2e4", 2, 0, 0}, {Start, "d2d4", 1, 2, 0}}, both, "e2e4"},
      {"equal games: the better score",
       {{Start, "e2e4", 1, 0, 0}, {Start, "d2d4", 1, 2, 0}},
       both,
       "d2d4"},
      {"a full tie: the lower move word",
       {{Start, "e2e4", 1, 1, 0}, {Start, "d2d4", 1, 1, 0}},
       both,
       "d2d4"},
      {"by score", {{Start, "e2e4", 3, 0, 0}, {Start, "d2d4", 1, 2, 0}}, byScore, "d2d4"},
      {"by score, equal points: the most played",
       {{Start, "e2e4", 2, 1, 0}, {Start, "d2d4", 1, 2, 0}},
       byScore,
       "e2e4"},
      {"too few games", {{Start, "e2e4", 2, 2, 0}}, minThree, ""},
      {"the games of all moves count",
       {{Start, "e2e4", 2, 2, 0}, {Start, "g1f3", 1, 2, 0}},
       minThree,
       "e2e4"},
      {"a book's weight beats the games, and needs no games",
       {{Start, "e2e4", 10, 2, 0}, {Start, "d2d4", 0, 0, 1}},
       minThree,
       "d2d4"},
      {"the highest summed weight",
       {{Start, "e2e4", 0, 0, 5}, {Start, "d2d4", 0, 0, 3}, {Start, "d2d4", 0, 0, 3}},
       both,
       "d2d4"},
      {"only black's positions",
       {{Start, "e2e4", 1, 1, 0}},
       {1, false, true, Choice::MostPlayed},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh builder and book for each case are needed, since both accumulate: leftovers would
    // change the totals, or an earlier entry would answer first.
    BookBuilder builder;
    for (const Addition& a : c.additions) add(builder, a);
    OpeningBook book;
    writeAndLoad(builder, c.options, book);
    const Board board = boardFrom(Start);
    const Move found = book.lookup(board, White);
    EXPECT_EQ(found ? coordinateText(found) : "", c.chosen);
  }
}

TEST_F(BookBuilderFile, WritesExactlyWhatTheProgramLooksUp) {
  // Positions with castling rights lost, an en-passant square and black to move.
  const std::vector<Addition> additions = {
      {Start, "e2e4", 1, 1, 0},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "c7c5", 1, 1, 0},
      {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2", "g1f3", 1, 1, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1g1", 1, 1, 0},
  };
  // The index serves as the ply, so the starting position is the shallowest at ply 0 and the
  // castling position the deepest at ply 3.
  BookBuilder builder;
  for (std::size_t i = 0; i < additions.size(); ++i)
    add(builder, additions[i], static_cast<int>(i));
  OpeningBook book;
  EXPECT_EQ(writeAndLoad(builder, {}, book), additions.size());
  EXPECT_EQ(book.positionCount(), static_cast<int>(additions.size()));
  for (const Addition& a : additions) {
    Board board = boardFrom(a.fen);
    EXPECT_EQ(book.lookup(board, board.sideToMove), parseCoordinateMove(a.move, board)) << a.fen;
  }
  // The same squares with other rights, another en-passant square or the other side are not it.
  for (const char* other :
       {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w Kkq c6 0 2",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1"}) {
    Board board = boardFrom(other);
    EXPECT_FALSE(book.lookup(board, board.sideToMove)) << other;
  }
  // The shallowest position comes first in the file, and any order of the same
  // additions writes the same bytes.
  std::ostringstream forward;
  builder.write(forward, {});
  // Squares are indexed as 16 times the rank plus the file, so byte 20 is e2 and byte 52 is e4. A
  // white pawn on e2 with e4 empty singles out the starting position among the four.
  EXPECT_EQ(static_cast<unsigned char>(forward.str()[4 + 20]), White + Pawn);
  EXPECT_EQ(forward.str()[4 + 52], 0);
  BookBuilder reversed;
  // Each addition keeps its own ply while the order of insertion is reversed, so the equal bytes
  // show that insertion order does not leak into the file.
  for (std::size_t i = additions.size(); i-- > 0;) add(reversed, additions[i], static_cast<int>(i));
  std::ostringstream backward;
  reversed.write(backward, {});
  EXPECT_EQ(forward.str(), backward.str());
}

TEST(BookBuilder, KeepsABoundedNumberOfPairs) {
  // Hostile input can name endless new positions; the table stops growing.
  BookBuilder builder;
  const Board board = boardFrom(Start);
  // The move words are plain numbers, not playable moves; the builder only needs them to differ.
  // The last ten arrive when the table is full and must be turned away.
  for (std::uint32_t word = 1; word <= BookBuilder::MaxPairs + 10; ++word)
    builder.addGameMove(board, White, Move(word), 0, 1);
  EXPECT_TRUE(builder.full());
  EXPECT_EQ(builder.pairs(), BookBuilder::MaxPairs);
  // Pairs already kept are still counted: move 1 now has two games and wins.
  builder.addGameMove(board, White, Move(1), 0, 1);
  std::ostringstream out;
  // All the pairs belong to one position, so a single entry comes out. Its move word starts at
  // byte 131 of the entry with the low byte first, hence the 1 expected there.
  EXPECT_EQ(builder.write(out, {}), 1u);
  EXPECT_EQ(static_cast<unsigned char>(out.str()[4 + 131]), 1);
}

}  // namespace
}  // namespace corvane
