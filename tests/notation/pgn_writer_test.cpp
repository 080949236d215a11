/*
 * Checks that game text and move text come out in the form a reader accepts. The first test builds
 * a game by hand, writes it, inspects the layout and feeds the same text to the reader. The second
 * reads loosely written moves on a given board and compares their standard names, check and mate
 * signs included.
 */
#include "notation/pgn_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "notation/pgn_reader.h"
#include "notation/san.h"

namespace corvane {
namespace {

PgnMoveText move(std::string san, std::string comment = "", std::string mark = "") {
  PgnMoveText m;
  m.san = std::move(san);
  m.comment = std::move(comment);
  m.mark = std::move(mark);
  return m;
}

TEST(PgnWriter, WritesWhatAReaderTakesBackWhole) {
  PgnGameText game;
  game.tags = {{"White", "Ann \"Rook\" \\ Lee"}, {"FEN", "4k3/8/8/8/8/8/8/4K2R b K - 0 12"}};
  game.comment = "a summary with a } inside";
  // Number and side agree with the FEN tag, where black is to move at move 12.
  game.firstMoveNumber = 12;
  game.blackFirst = true;
  game.moves = {move("Kd7",
                     "[%eval 0.45] a comment long enough to need its own line or two, "
                     "so that the writer has to break it somewhere"),
                move("O-O", "", "?!"), move("Kd6", "[%eval -1.25]")};
  // Replaces white's 13. O-O, so it is numbered from 13 again; black's number is repeated after a
  // comment or a variation.
  game.moves[1].variations.push_back({move("Rh7+", "[%eval 0.50]"), move("Ke6")});
  game.result = "1/2-1/2";
  std::ostringstream out;
  writePgnGame(out, game);
  const std::string text = out.str();

  EXPECT_NE(text.find("[White \"Ann \\\"Rook\\\" \\\\ Lee\"]"), std::string::npos);
  EXPECT_NE(text.find("12... Kd7"), std::string::npos);
  std::string flat = text;
  // Lines may break between any two words, so breaks become spaces before matching longer
  // passages.
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  EXPECT_NE(flat.find("13. O-O?! (13. Rh7+ {[%eval 0.50]} 13... Ke6) 13... Kd6"), std::string::npos)
      << text;
  // The inner brace would end the comment early, so it is dropped along with the extra space.
  EXPECT_NE(flat.find("{a summary with a inside}"), std::string::npos) << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    // A command in a comment stays on one line.
    if (const auto at = line.find("[%"); at != std::string::npos) {
      EXPECT_NE(line.find(']', at), std::string::npos) << line;
    }
  }

  std::istringstream in(text);
  PgnReader reader(in, 100);
  PgnGame read;
  ASSERT_TRUE(reader.next(read));
  ASSERT_EQ(read.tags.size(), 2u);
  EXPECT_EQ(read.tags[0].value, "Ann \"Rook\" \\ Lee");
  // Only the main line comes back, without marks, comments or the variation.
  EXPECT_EQ(read.moves, (std::vector<std::string>{"Kd7", "O-O", "Kd6"}));
  EXPECT_EQ(read.result, GameResult::Draw);
  EXPECT_FALSE(reader.next(read));
}

TEST(StandardSan, NamesTheFromSquareOnlyAsFarAsNeeded) {
  struct Case {
    const char* fen;
    const char* move;  // as the reader takes it
    const char* san;
  };
  // With queens on a3, a1 and c1 all reaching b2, file a fits two and rank 1 fits two, so Qa1b2
  // needs both.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4N3/4K2N w - - 0 1", "Neg3", "Neg3"},
      {"4k3/8/8/8/8/8/4N3/4K2N w - - 0 1", "Nh1-g3", "Nhg3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "Ra1a3", "R1a3"},
      {"k7/8/8/8/8/2Q1Q3/8/2Q1K3 w - - 0 1", "Qc1d2", "Q1d2"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Qa1b2", "Qa1b2"},
      {"4k3/8/8/8/8/8/8/2N1K2R w K - 0 1", "Nc1e2", "Ne2"},  // the king's move there is no rival
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "O-O+"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "Ra8", "Ra8#"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8N", "b8=N"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "exd6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk);
    SanError error = SanError::None;
    const Move m = readSan(c.move, board, board.sideToMove, error);
    ASSERT_FALSE(m.isNone());
    // Naming a move must leave the position as it was.
    const std::string before = board.toFen();
    EXPECT_EQ(standardSan(m, board), c.san);
    EXPECT_EQ(board.toFen(), before);
  }
}

}  // namespace
}  // namespace corvane
