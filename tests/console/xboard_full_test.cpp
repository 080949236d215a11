// The full search behind the xboard protocol and the console: its commands,
// its clock, its thinking lines, and the console's depth.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "console/commands.h"
#include "console/game.h"
#include "console/xboard.h"
#include "game/full_player.h"
#include "notation/coordinate.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::kLoopStart;
using testing::Session;

// A game in protocol mode with the full search, as after "xboard" and "new".
struct FullProtocol : ::testing::Test {
  Session s;
  // Commands go straight to ParseCommand, without the console's loop. The last check shows that
  // entering the protocol writes nothing, so each test starts with no output pending.
  void SetUp() override {
    s.game.useFullSearch();
    ASSERT_EQ(ParseCommand(s.game, "xboard"), ParseDone);
    ASSERT_EQ(ParseCommand(s.game, "new"), ParseDone);
    ASSERT_EQ(s.take(), "");
  }
  std::string run(const std::string& line) {
    EXPECT_EQ(ParseCommand(s.game, line), ParseDone) << line;
    return s.take();
  }
  // A reference to the player's own clock, so it shows what the latest command changed.
  PlayerClock& clock() { return s.game.fullComputer->clock(); }
};

TEST_F(FullProtocol, TheClockAndSettingsAreTakenQuietly) {
  EXPECT_EQ(run("protover 2"), "\n" + kFullFeatureLine + "\n");
  // The protocol's commands that ask nothing of an engine are taken silently too.
  for (const char* line :
       {"post", "nopost", "memory 64", "cores 4", "otim 4500", "time 6000", "level 40 0:30 2",
        "st 3", "sd 9", "random", "hard", "easy", "computer", "name Toga II", "rating 2100 1950",
        "ics freechess.org", "accepted setboard", "rejected san", "result 1-0 {White mates}"}) {
    const std::string reply = run(line);
    // Of all these lines sd alone has a reply.
    EXPECT_EQ(reply, std::string(line) == "sd 9" ? "Depth changed to: 9\n" : "") << line;
  }
  // otim and time count centiseconds, so 4500 becomes 45000 ms. The values checked here are what
  // remains after the whole list: level came after time 6000 and cleared the own time, while the
  // opponent's stayed.
  EXPECT_EQ(clock().opponentMs, 45000);
  EXPECT_EQ(clock().movesPerSession, 40);
  EXPECT_EQ(clock().baseMs, 30000);
  EXPECT_EQ(clock().incrementMs, 2000);
  EXPECT_EQ(clock().moveTimeMs, 3000);
  EXPECT_EQ(clock().ownMs, NoClock) << "level starts the clock again";
  run("time 12345");
  EXPECT_EQ(clock().ownMs, 123450);
  // A base time without a colon is in minutes, so 5 gives 300000 ms, whereas 0:30 above was 30
  // seconds. The increment is in seconds and may be a fraction: 0.5 gives 500 ms.
  run("level 0 5 0.5");
  EXPECT_EQ(clock().moveTimeMs, -1) << "level ends st";
  EXPECT_EQ(clock().baseMs, 300000);
  EXPECT_EQ(clock().incrementMs, 500);

  // The fixed search keeps its answers, and the full search's words are no command there.
  Session classic;
  ASSERT_EQ(ParseCommand(classic.game, "xboard"), ParseDone);
  EXPECT_EQ(ParseCommand(classic.game, "memory 64"), ParseNoCommand);
  EXPECT_EQ(ParseCommand(classic.game, "cores 2"), ParseNoCommand);
  EXPECT_EQ(ParseCommand(classic.game, "protover 2"), ParseDone);
  // take() covers everything since xboard, so this also shows that the two refused commands wrote
  // nothing.
  EXPECT_EQ(classic.take(), "\n" + kFeatureLine + "\n");
}

TEST(FullThinking, LinesInTheProtocolsForm) {
  Board board;
  ASSERT_EQ(board.setFromFen("D"), FenOk);
  const Move e4 = parseCoordinateMove("e2e4", board);
  // e7e5 can be parsed only once e2e4 is on the board and Black is to move, hence the move and the
  // change of side first.
  board.makeMove(e4);
  board.toggleSide();
  const Move e5 = parseCoordinateMove("e7e5", board);
  const PlainMove line[] = {plainOf(e4), plainOf(e5)};
  struct Case {
    int depth;
    int score;
    bool mate;
    std::int64_t micros;
    std::int64_t nodes;
    int moves;
    const char* text;
  };
  // The four numbers are depth, score, centiseconds and nodes. Time is rounded down: 123456
  // microseconds give 12 and 9999 give 0. A mate score is moved out by 100000 in its own
  // direction, so mate in 3 becomes 100003 and -2 becomes -100002.
  const Case cases[] = {
      {5, 31, false, 123456, 1000, 2, "5 31 12 1000 e2e4 e7e5"},
      {12, -250, false, 9999, 7, 1, "12 -250 0 7 e2e4"},
      {3, 3, true, 2000000, 55, 1, "3 100003 200 55 e2e4"},
      {4, -2, true, 0, 0, 2, "4 -100002 0 0 e2e4 e7e5"},
  };
  for (const Case& c : cases) {
    SearchProgress p;
    p.depth = c.depth;
    p.score = c.score;
    p.mate = c.mate;
    p.elapsed = std::chrono::microseconds(c.micros);
    p.nodes = c.nodes;
    // The span only points into line, which has to outlive p; its length sets how many moves are
    // written.
    p.pv = std::span<const PlainMove>(line, static_cast<std::size_t>(c.moves));
    EXPECT_EQ(xboardThinkingLine(p), c.text);
  }
}

// The lines of a whole session's output that are thinking lines, and the rest.
struct Split {
  std::vector<std::string> thinking;
  std::vector<std::string> other;
};

Split splitOutput(const std::string& out) {
  // Four whole numbers, of which the score alone may be negative, then at least one coordinate
  // move. Answers such as "move e2e4" and "pong 1" start with a word and so do not match.
  static const std::regex thinking("[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][qrbn]?)+");
  Split split;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    (std::regex_match(line, thinking) ? split.thinking : split.other).push_back(line);
  }
  return split;
}

int depthOf(const std::string& line) { return std::stoi(line.substr(0, line.find(' '))); }

TEST(FullProtocolSession, MovesOnTheClockWithThinkingLinesCappedBySd) {
  struct Case {
    const char* settings;
    int deepest;        // 0: no thinking lines
    long long underMs;  // the session ends within this
  };
  // The bounds hold the session's own start too (a table to clear, threads
  // to start), which a sanitized build makes slow.
  const Case cases[] = {
      {"post\nsd 4\nst 2\n", 4, 1500},
      {"post\nlevel 0 0:01 0\ntime 50\notim 50\n", 0, 600},
      {"nopost\nst 1\n", 0, 1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // The ping follows the go, so its pong must come after the move: the last two lines that are
    // not thinking lines are the move and then "pong 1".
    Session s(std::string("xboard\nprotover 2\nnew\n") + c.settings + "force\ngo\nping 1\n");
    s.game.useFullSearch();
    const auto start = std::chrono::steady_clock::now();
    const Split out = splitOutput(s.run());
    const long long took = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    EXPECT_LT(took, c.underMs);
    ASSERT_GE(out.other.size(), 2u);
    EXPECT_TRUE(
        std::regex_match(out.other[out.other.size() - 2], std::regex("move [a-h][1-8][a-h][1-8]")))
        << out.other[out.other.size() - 2];
    EXPECT_EQ(out.other.back(), "pong 1");
    if (c.deepest > 0) {
      ASSERT_FALSE(out.thinking.empty());
      // The last thinking line must be of exactly the sd depth, neither short of it nor beyond.
      EXPECT_EQ(depthOf(out.thinking.back()), c.deepest);
    } else if (std::string(c.settings).find("nopost") != std::string::npos) {
      // The level case has post on and no fixed depth, so its thinking lines are left unchecked:
      // how deep it gets depends on the machine.
      EXPECT_TRUE(out.thinking.empty());
    }
  }
}

// Keeps the depths the full search reports.
struct DepthRecorder final : ThinkingListener {
  std::vector<int> depths;
  void thinking(const SearchProgress& line) override { depths.push_back(line.depth); }
};

TEST(FullConsole, TheComputerPlaysTheFullSearchToTheSdDepth) {
  for (int depth : {1, 5}) {
    SCOPED_TRACE(depth);
    // The refused sd 15 must leave the depth as it was, which the bare sd then prints.
    Session s(testing::kNewTwoPlayers + "sd " + std::to_string(depth) + "\ngo\nsd 15\nsd\n");
    s.game.useFullSearch();
    // The player is given a plain pointer, so the recorder has to live through the run.
    DepthRecorder recorder;
    s.game.fullComputer->setListener(&recorder);
    const std::string out = s.run();
    EXPECT_NE(out.find("Depth changed to: " + std::to_string(depth) + "\n"), std::string::npos);
    EXPECT_NE(out.find("Computer moves: "), std::string::npos) << out;
    EXPECT_NE(out.find("Accepted values range between 1 and 14.\n"), std::string::npos);
    EXPECT_NE(out.find("Current depth is: " + std::to_string(depth) + "\n"), std::string::npos);
    ASSERT_FALSE(recorder.depths.empty());
    EXPECT_EQ(recorder.depths.back(), depth);
    // In a game of two players, go makes the computer play one move for the side to move, and it
    // does not go on by itself.
    EXPECT_EQ(s.game.history.moves.count, 1);
  }
}

}  // namespace
}  // namespace corvane
