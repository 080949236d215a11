// The protocol commands and the clock rule.
#include "console/xboard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/types.h"
#include "console/commands.h"
#include "console/game.h"
#include "engine/classic/fixed_depth_search.h"
#include "game/fixed_depth_player.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::kLoopStart;
using testing::Session;

// A game in protocol mode, as after "xboard" and "new"; each game has its own clock bookkeeping.
struct Protocol : ::testing::Test {
  Session s;
  // A fatal failure here keeps the test body from running. The last check also empties the
  // captured output, so the first run() of a test returns that command's text and nothing older.
  // After these two commands white is to move, white's seat is human and black's is the
  // computer's, and the tests below build on that.
  void SetUp() override {
    ASSERT_EQ(ParseCommand(s.game, "xboard"), ParseDone);
    ASSERT_EQ(ParseCommand(s.game, "new"), ParseDone);
    ASSERT_EQ(s.take(), "");
  }
  // Returns just what this line printed. It expects ParseDone, so moves and "quit", which come
  // back as ParseMove and ParseQuit, have to call ParseCommand directly.
  std::string run(const std::string& line) {
    EXPECT_EQ(ParseCommand(s.game, line), ParseDone) << line;
    return s.take();
  }
};

TEST_F(Protocol, Replies) {
  const std::string feature =
      "feature myname=\"Corvane 1.1\" setboard=1 ping=1 playother=1 colors=1 draw=1 ics=0 "
      "pause=0 analyze=0 san=0 time=1 reuse=0 done=1\n";
  // The replies quote their input differently: "ping" echoes its first argument as text ("-0x1"
  // stays "-0x1"), the unknown-command error names the command word alone, and the fischerandom
  // refusal repeats the whole line. "bogus" gets silence where "otim" gets an error.
  const std::pair<std::string, std::string> cases[] = {
      {"protover 2", "\n" + feature},
      {"protover", "\n" + feature},
      {"ping 7", "pong 7\n"},
      {"ping -0x1 more", "pong -0x1\n"},
      {"ping", "pong \n"},
      {"otim 6000", "Error (unknown command): otim\n"},
      {"result 1-0 {White mates}", "Error (unknown command): result\n"},
      {"st 30", "Error (unknown command): st\n"},
      {"post", "Error (unknown command): post\n"},
      {"nopost", "Error (unknown command): nopost\n"},
      {"rating 2000 1800", "Error (unknown command): rating\n"},
      {"ics -", "Error (unknown command): ics\n"},
      {"random", "Error (unknown command): random\n"},
      {"hard", "Error (unknown command): hard\n"},
      {"easy", "Error (unknown command): easy\n"},
      {"analyze", "Error (unknown command): analyze\n"},
      {"variant normal", ""},
      {"variant fischerandom",
       "Error (the classic search plays standard chess only; corvane --search full plays "
       "fischerandom): variant fischerandom\n"},
      {"variant atomic", "Error (unsupported variant): atomic\n"},
      {"accepted setboard", ""},
      {"rejected sigint", ""},
      {"?", ""},
      {"computer", ""},
      {"bogus", ""},
      {"xboard", ""},
  };
  // All cases share one game, so the state checks run after each line; a command that changed a
  // seat or the side would otherwise spoil the cases after it.
  for (const auto& [line, reply] : cases) {
    EXPECT_EQ(run(line), reply) << line;
    EXPECT_EQ(s.game.board.sideToMove, White) << line;
    EXPECT_EQ(s.game.whitePlayer.isHuman, 1) << line;
    EXPECT_EQ(s.game.blackPlayer.isHuman, 0) << line;
    EXPECT_EQ(s.game.result, 0) << line;
  }
}

TEST_F(Protocol, ForceMakesBothSeatsHuman) {
  // Neither seat is human now, so "force" has to set both flags.
  s.game.whitePlayer.isHuman = 0;
  EXPECT_EQ(run("force"), "");
  EXPECT_EQ(s.game.whitePlayer.isHuman, 1);
  EXPECT_EQ(s.game.blackPlayer.isHuman, 1);
}

TEST_F(Protocol, WhiteAndBlackSetTheSideAndForce) {
  const std::string fenBefore = s.game.board.toFen();
  // Parsing a move only classifies it. The unchanged FEN and the empty history below depend on
  // ParseCommand not playing e2e4.
  EXPECT_EQ(ParseCommand(s.game, "e2e4"), ParseMove);
  s.game.board.setSideToMove(Black);
  EXPECT_EQ(run("white"), "");
  EXPECT_EQ(s.game.board.sideToMove, White);
  EXPECT_EQ(s.game.whitePlayer.isHuman, 1);
  EXPECT_EQ(s.game.blackPlayer.isHuman, 1);
  EXPECT_EQ(s.game.board.toFen(), fenBefore) << "nothing else of the position changes";
  EXPECT_EQ(s.game.history.moves.count, 0) << "no search, no move";

  // "white" has just made both seats human, so one is cleared again to show that "black" forces by
  // itself.
  s.game.whitePlayer.isHuman = 0;
  EXPECT_EQ(run("black"), "");
  EXPECT_EQ(s.game.board.sideToMove, Black);
  EXPECT_EQ(s.game.whitePlayer.isHuman, 1);
  EXPECT_EQ(s.game.blackPlayer.isHuman, 1);
}

TEST_F(Protocol, PlayOtherGivesTheComputerTheSideNotToMove) {
  // With White to move the computer gets black, hence {White, 1, 0}. NoGame as the side gives the
  // same seats as Black.
  struct Case {
    int side;
    int whiteHuman;
    int blackHuman;
  } cases[] = {{White, 1, 0}, {Black, 0, 1}, {NoGame, 0, 1}};
  for (const Case& c : cases) {
    s.game.board.setSideToMove(c.side);
    // Both seats are human again before each case, so the computer seat found afterwards was
    // chosen by "playother" and not left by the case before.
    run("force");
    EXPECT_EQ(run("playother"), "");
    EXPECT_EQ(s.game.whitePlayer.isHuman, c.whiteHuman) << c.side;
    EXPECT_EQ(s.game.blackPlayer.isHuman, c.blackHuman) << c.side;
    EXPECT_EQ(s.game.board.sideToMove, c.side) << c.side;
  }
}

TEST_F(Protocol, NameStoresTheFirstWordForTheHumanSeat) {
  EXPECT_EQ(run("name Magnus Carlsen"), "");
  EXPECT_EQ(s.game.whitePlayer.name, "Magnus");
  EXPECT_EQ(s.game.blackPlayer.name, "Computer");
  // Now neither seat is human, and the name goes to black while white keeps its own. Of the 200
  // characters 99 are stored.
  s.game.whitePlayer.isHuman = 0;
  run("name " + std::string(200, 'x'));
  EXPECT_EQ(s.game.blackPlayer.name, std::string(99, 'x'));
  EXPECT_EQ(s.game.whitePlayer.name, "Magnus");
}

// The depth here is the one the clock rule reports; the engine's own depth can differ after "sd",
// so the tests check it separately.
std::string timeReport(int t, int depth, int count) {
  return "[corvane] time = " + std::to_string(t) + "\n[corvane] maxdepth set to " +
         std::to_string(depth) + "\n[corvane] movecount = " + std::to_string(count) + "\n";
}

std::string levelReport(int t, int depth) {
  return "[corvane] time = " + std::to_string(t) + "\n[corvane] maxdepth set to " +
         std::to_string(depth) + "\n";
}

// The sequences fix a base depth by time left: 5 below 5200, 6 from 5200, 7 from 40000. On the
// first and third report of a sequence a base above 5 loses one: 39999 as second report gives 6,
// but 40000 as first gives 7 - 1 = 6. "level" multiplies its second argument by 1000, so 5 becomes
// 5000, and 3000000 is held at 2147483647 instead of overflowing.
TEST_F(Protocol, ClockRuleSequences) {
  struct Step {
    std::string line;
    std::string report;
    int engineDepth;
  };
  const std::vector<std::vector<Step>> sequences = {
      {{"time 6000", timeReport(6000, 5, 1), 5},
       {"time 39999", timeReport(39999, 6, 2), 6},
       {"time 5200", timeReport(5200, 5, 3), 5}},
      {{"time 40000", timeReport(40000, 6, 1), 6},
       {"time 90000", timeReport(90000, 7, 2), 7},
       {"time 40000", timeReport(40000, 6, 3), 6}},
      // Below 5200 the depth stays 5 while the toggle keeps turning.
      {{"time 5199", timeReport(5199, 5, 1), 5},
       {"time 0", timeReport(0, 5, 2), 5},
       {"time 10000", timeReport(10000, 5, 3), 5},
       {"time 10000", timeReport(10000, 6, 4), 6}},
      // "level" reports no count but still counts.
      {{"level 40 5 0", levelReport(5000, 5), 5},
       {"level 40 40 0", levelReport(40000, 7), 7},
       {"time 7000", timeReport(7000, 5, 3), 5}},
      {{"time", timeReport(0, 5, 1), 5},
       {"time x", timeReport(0, 5, 2), 5},
       {"level", levelReport(0, 5), 5},
       {"level 0 3000000 0", levelReport(2147483647, 7), 7}},
  };
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    SCOPED_TRACE("sequence " + std::to_string(i));
    // Both resets are needed: the count must start at 1 again, and the engine's depth must not
    // carry over, since a report that repeats the clock's last depth leaves the engine alone.
    s.game.clock = ClockBookkeeping();
    s.game.computer->setDepth(DefaultDepth);
    for (const Step& step : sequences[i]) {
      EXPECT_EQ(run(step.line), step.report) << step.line;
      EXPECT_EQ(s.game.computer->depth(), step.engineDepth) << step.line;
    }
  }
}

TEST_F(Protocol, SameClockDepthLeavesAnSdDepthAlone) {
  run("time 1000");  // 5
  // The engine is now at 9 while the clock rule still remembers 5. The next report gives 5 again,
  // which is no change, so 9 stays; only the 6 after it reaches the engine.
  run("sd 9");
  EXPECT_EQ(run("time 1000"), timeReport(1000, 5, 2));
  EXPECT_EQ(s.game.computer->depth(), 9);
  run("time 50000");  // base 7, one less on this turn of the toggle
  EXPECT_EQ(s.game.computer->depth(), 6);
}

TEST_F(Protocol, NewLeavesTheClockBookkeeping) {
  run("time 6000");
  run("new");
  // Fresh bookkeeping would answer depth 5 and count 1; depth 6 and count 2 show that "new" kept
  // the earlier report.
  EXPECT_EQ(run("time 6000"), timeReport(6000, 6, 2));
}

TEST_F(Protocol, ConsoleCommandsKeepQuiet) {
  EXPECT_EQ(run("new"), "") << "no setup questions";
  EXPECT_EQ(ParseCommand(s.game, "quit"), ParseQuit);
  EXPECT_EQ(s.take(), "") << "no goodbye";
}

TEST(ProtocolSession, TypicalStart) {
  Session s(
      "xboard\nprotover 2\naccepted setboard\naccepted done\nnew\nlevel 40 5 0\npost\n"
      "hard\nforce\ntime 30000\notim 30000\ne2e4\nping 3\nquit\n");
  // The newline after the prompt is the one "protover" prints before its feature line. "level"
  // counted as the first report, so "time 30000" is the second and gets the undiminished depth 6.
  EXPECT_EQ(s.run(), kLoopStart + "No Game ] \n" + kFeatureLine + "\n" + levelReport(5000, 5) +
                         "Error (unknown command): post\nError (unknown command): hard\n" +
                         timeReport(30000, 6, 2) + "Error (unknown command): otim\npong 3\n");
  EXPECT_EQ(s.game.board.sideToMove, Black) << "the interface's move was played";
}

// The interface's lines are never taken as answers: an offer to a person seat is
// left to the interface, and every later line still acts.
TEST(ProtocolSession, DrawOffersNeverReadTheInterfacesLines) {
  Session s("xboard\nprotover 2\nnew\nforce\ne2e4\ndraw\ne7e5\nping 5\nquit\n");
  EXPECT_EQ(s.run(), kLoopStart + "No Game ] \n" + kFeatureLine + "\npong 5\n");
  EXPECT_EQ(s.game.history.moves.count, 2);
  EXPECT_EQ(s.game.result, 0);

  // The computer seat still answers as before.
  Session computer("xboard\nnew\nforce\ne2e4\nplayother\ndraw\nping 6\n");
  // After e2e4 black is to move, so "playother" seats the computer as white, and that seat accepts
  // the offer. Without "protover" no newline follows the prompt, and the reply stands on the same
  // line.
  EXPECT_EQ(computer.run(), kLoopStart + "No Game ] offer draw\npong 6\n");
  EXPECT_EQ(computer.game.result, ResultDraw);
}

// The move that fills the record ends the game in words an interface reads.
TEST(ProtocolSession, AFullRecordEndsTheGame) {
  // Four plies take both knights out and home again, so the cycle stays legal for any number of
  // moves. The position recurs many times, yet the expected output holds no other ending than the
  // filled record.
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string input = "xboard\nnew\nforce\n";
  for (int i = 0; i < MaxMoves; ++i) input += std::string(shuffle[i % 4]) + "\n";
  // One move beyond the limit must neither raise the count nor print anything, while "ping" is
  // still answered.
  Session s(input + "f3g1\nping 1\n");
  EXPECT_EQ(s.run(), kLoopStart + "No Game ] 1/2-1/2 {Game record full}\npong 1\n");
  EXPECT_EQ(s.game.history.moves.count, MaxMoves);
  EXPECT_EQ(s.game.result, ResultDraw);
}

}  // namespace
}  // namespace corvane
