// The board display and the move listing.
#include "console/display.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/commands.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::kStartBoard;
using testing::Session;

TEST(Display, StartPosition) {
  Session s;
  newGame(s.game);
  EXPECT_EQ(ParseCommand(s.game, "display"), ParseDone);
  EXPECT_EQ(s.take(), kStartBoard);
}

TEST(Display, PiecesAndCase) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("r3k2r/1P6/8/3q4/4N3/8/6p1/R2QK1B1 b Qkq - 0 1"), FenOk);
  showBoard(s.game);
  // White's pieces are upper case, black's lower case, and an empty square is a dot. Rank 8 comes
  // first and each row runs from file a to h, so black's queen on d5 is the fourth character of
  // row 5.
  EXPECT_EQ(s.take(),
            "\n8 r...k..r\n7 .P......\n6 ........\n5 ...q....\n4 ....N...\n3 ........\n"
            "2 ......p.\n1 R..QK.B.\n\n  ABCDEFGH\n\n");
}

// The words of one listing line, checking that each is followed by one space.
std::multiset<std::string> words(const std::string& line) {
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  std::multiset<std::string> result;
  std::size_t start = 0;
  // Stops at the newline: in "a2a3 \n", six characters long, the first word moves start to 5, and
  // 5 + 1 is not below 6. A lone newline gives an empty set.
  while (start + 1 < line.size()) {
    const std::size_t space = line.find(' ', start);
    if (space == std::string::npos) {
      ADD_FAILURE() << "a move without its space in '" << line << "'";
      // Without this, start would become npos + 1, which is 0, and the loop would never end.
      break;
    }
    result.insert(line.substr(start, space - start));
    start = space + 1;
  }
  return result;
}

TEST(Moves, StartPosition) {
  Session s;
  newGame(s.game);
  ParseCommand(s.game, "moves");
  const std::string line = s.take();
  // Guards the substr below, whose start would wrap round on a shorter line.
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), " \n");
  // A multiset ignores the order but still shows a move listed twice.
  const std::multiset<std::string> expected = {
      "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
      "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  EXPECT_EQ(words(line), expected);
}

struct MovesCase {
  const char* name;
  const char* fen;
  std::string expected;  // a part of the line, or the whole line when exact
  bool exact;
};

TEST(Moves, Positions) {
  const MovesCase cases[] = {
      {"stalemate gives an empty line", "k7/8/1Q6/8/8/8/8/K7 b - - 0 1", "\n", true},
      {"promotions in generator order", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
       "a7a8q a7a8n a7a8b a7a8r ", false},
      {"black promotions", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q a2a1n a2a1b a2a1r ", false},
      {"castling as the king's two-file move", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1 ", false},
  };
  for (const MovesCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_EQ(s.game.board.setFromFen(c.fen), FenOk);
    listMoves(s.game);
    const std::string line = s.take();
    if (c.exact) {
      EXPECT_EQ(line, c.expected);
    } else {
      EXPECT_NE(line.find(c.expected), std::string::npos) << line;
      // Called for its format checks alone; the result is not needed.
      words(line);
    }
  }
}

TEST(Moves, OnlyLegalMovesAreListed) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"), FenOk);
  listMoves(s.game);
  // The rook on e2 has no defender, so the king may take it, but d2 and f2 lie on its rank and
  // stay forbidden.
  const std::multiset<std::string> expected = {"e1d1", "e1f1", "e1e2"};
  EXPECT_EQ(words(s.take()), expected);
}

TEST(Moves, AfterTheGameEnded) {
  Session s;
  newGame(s.game);
  ParseCommand(s.game, "resign");
  s.take();
  listMoves(s.game);
  EXPECT_EQ(s.take(), "No game in progress.\n");
  // The position outlives the game: the board is still shown where the move list is refused.
  showBoard(s.game);
  EXPECT_EQ(s.take(), kStartBoard);
}

}  // namespace
}  // namespace corvane
