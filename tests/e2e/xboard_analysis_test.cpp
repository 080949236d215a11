// The xboard protocol's analysis with the full search, through pipes as an
// interface drives it: thinking lines in the protocol's form until "exit",
// moves and "undo" while it analyses, and "." leaving it running.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "support/process.h"

namespace corvane {
namespace {

using testing::Child;
using testing::TempDir;

const std::regex kThinking(
    "([0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)((?: [a-h][1-8][a-h][1-8][qrbn]?)+)");

// The thinking lines of text, each with its moves.
std::vector<std::vector<std::string>> thinkingLines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kThinking)) continue;
    std::istringstream moves(m[5].str());
    std::vector<std::string> pv;
    for (std::string w; moves >> w;) pv.push_back(w);
    lines.push_back(pv);
  }
  return lines;
}

// Every line plays legally from the position after the moves.
void expectLegalFrom(const std::vector<std::string>& before,
                     const std::vector<std::vector<std::string>>& lines) {
  for (const std::vector<std::string>& pv : lines) {
    Board board;
    ASSERT_EQ(board.setFromFen("D"), FenOk);
    std::vector<std::string> all = before;
    all.insert(all.end(), pv.begin(), pv.end());
    for (const std::string& text : all) {
      const Move move = parseCoordinateMove(text.c_str(), board);
      ASSERT_FALSE(move.isNone()) << text;
      board.makeMove(move);
      board.toggleSide();
    }
  }
}

// The last thinking line of text before `until`.
std::vector<std::string> lastLine(const std::string& text, const std::string& until) {
  const auto lines = thinkingLines(text.substr(0, text.find(until)));
  return lines.empty() ? std::vector<std::string>{} : lines.back();
}

TEST(XboardAnalysis, ThinkingLinesUntilExitFollowTheMovesGiven) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path, {"--search", "full"});
  child.send("xboard\nprotover 2\nnew\nforce\ne2e4\npost\nanalyze\n");
  ASSERT_TRUE(child.readUntil("\n6 ", 30000)) << child.output();
  expectLegalFrom({"e2e4"}, thinkingLines(child.output()));

  // A move restarts it on the new position (a depth it had passed comes
  // again); "." leaves it running.
  std::size_t mark = child.output().size();
  child.send(".\ne7e5\n");
  ASSERT_TRUE(child.readUntil("\n5 ", 30000, mark));
  child.send("ping 1\n");
  ASSERT_TRUE(child.readUntil("pong 1\n", 30000, mark));
  const std::vector<std::string> afterMove = lastLine(child.output().substr(mark), "pong 1");
  ASSERT_FALSE(afterMove.empty());
  expectLegalFrom({"e2e4", "e7e5"}, {afterMove});

  mark = child.output().size();
  child.send("undo\n");
  ASSERT_TRUE(child.readUntil("\n4 ", 30000, mark));
  child.send("exit\nping 2\n");
  ASSERT_TRUE(child.readUntil("pong 2\n", 30000, mark));
  const std::vector<std::string> afterUndo = lastLine(child.output().substr(mark), "pong 2");
  ASSERT_FALSE(afterUndo.empty());
  expectLegalFrom({"e2e4"}, {afterUndo});

  // After exit nothing more is said, and no move was answered.
  child.send("ping 3\n");
  ASSERT_TRUE(child.readUntil("pong 3\n", 30000, mark));
  const std::size_t pong2 = child.output().find("pong 2\n", mark);
  EXPECT_EQ(child.output().substr(pong2), "pong 2\npong 3\n");
  EXPECT_EQ(child.output().find("move "), std::string::npos);
  child.send("quit\n");
  EXPECT_NE(child.wait(), -1);
}

}  // namespace
}  // namespace corvane
