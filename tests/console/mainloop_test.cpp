// Line splitting, the prompt and the main loop's handling of results and input end.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "console/commands.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::kLoopStart;
using testing::kNewTwoPlayers;
using testing::kNewTwoPlayersOutput;
using testing::Session;

// args lists only the words after the command. For a refused line, command and args stay empty
// here and are not checked.
struct SplitCase {
  std::string line;
  bool accepted;
  std::string command;
  std::vector<std::string> args;
};

// n spaces make n + 1 words, the first of them the command, so a leading space gives an empty
// command and two spaces in a row an empty argument. Tabs do not cut. Ten arguments fit: x with
// ten spaces has ten empty ones, and one more is refused.
TEST(SplitLine, CutsAtEverySpace) {
  const SplitCase cases[] = {
      {"", true, "", {}},
      {"e2e4", true, "e2e4", {}},
      {"e2e4 ", true, "e2e4", {""}},
      {" e2e4", true, "", {"e2e4"}},
      {"sd  5", true, "sd", {"", "5"}},
      {"book on off", true, "book", {"on", "off"}},
      {"a\tb c", true, "a\tb", {"c"}},
      {"  ", true, "", {"", ""}},
      {"x 1 2 3 4 5 6 7 8 9 10", true, "x", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"x          ", true, "x", std::vector<std::string>(10, "")},
      {"x 1 2 3 4 5 6 7 8 9 10 11", false, "", {}},
      {"           ", false, "", {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    CommandLine split;
    ASSERT_EQ(splitLine(c.line, split), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(split.command, c.command);
    ASSERT_EQ(split.argc, static_cast<int>(c.args.size()));
    ASSERT_EQ(split.args.size(), static_cast<std::size_t>(MaxArguments));
    for (int i = 0; i < MaxArguments; ++i) {
      // The slots past argc are looked at too and must be empty. c.args[i] is read only below
      // argc, which the assertion above has tied to its size.
      EXPECT_EQ(split.args[i], i < split.argc ? c.args[i] : "") << "argument " << i;
    }
  }
}

TEST(SplitLine, KeepsLongWordsWhole) {
  const std::string word(5000, 'w');
  CommandLine split;
  ASSERT_TRUE(splitLine(word + " " + word, split));
  EXPECT_EQ(split.command, word);
  EXPECT_EQ(split.args[0], word);
}

struct LoopCase {
  const char* name;
  std::string input;
  std::string output;  // after the loop's start lines
};

TEST(MainLoop, Sessions) {
  const std::string tooMany = "Error: Too many arguments. (max 10)\n";
  const std::string tooLong = "Line too long (over 1048576 characters); ignored.\n";
  // Outside protocol mode a prompt comes before each read, so the prompts show how many lines were
  // taken. The end of input acts like quit. An overlong line is dropped as one: the quit behind 3
  // * MaxLineLength spaces does not run, the one on the next line does. The \r of a CRLF end does
  // not count towards the limit. The single prompt in the protocol cases was printed before xboard
  // was read.
  const LoopCase cases[] = {
      {"quit", "quit\n", "No Game ] Goodbye.\n"},
      {"exit", "exit\n", "No Game ] Goodbye.\n"},
      {"end", "end\n", "No Game ] Goodbye.\n"},
      {"input ends like quit", "", "No Game ] Goodbye.\n"},
      {"last line without line end", "quit", "No Game ] Goodbye.\n"},
      {"lines after quit are not read", "quit\nabout\n", "No Game ] Goodbye.\n"},
      {"CRLF line end", "quit\r\n", "No Game ] Goodbye.\n"},
      {"case matters", "QUIT\nQuit\n", "No Game ] No Game ] No Game ] Goodbye.\n"},
      {"empty line", "\n\n", "No Game ] No Game ] No Game ] Goodbye.\n"},
      {"quit with arguments", "quit now please\n", "No Game ] Goodbye.\n"},
      {"ten spaces accepted", "x          \n", "No Game ] No Game ] Goodbye.\n"},
      {"eleven spaces refused", "x           \n", "No Game ] " + tooMany + "No Game ] Goodbye.\n"},
      {"too many beats quit", "quit 1 2 3 4 5 6 7 8 9 10 11\n",
       "No Game ] " + tooMany + "No Game ] Goodbye.\n"},
      {"a very long line", std::string(100000, 'z') + "\n", "No Game ] No Game ] Goodbye.\n"},
      // One line is kept up to 1 MiB; a longer one is read to its end and ignored.
      {"the longest line kept", std::string(MaxLineLength, 'z') + "\r\nquit\n",
       "No Game ] No Game ] Goodbye.\n"},
      {"a line over the bound", std::string(MaxLineLength + 1, 'z') + "\nquit\n",
       "No Game ] " + tooLong + "No Game ] Goodbye.\n"},
      {"a much longer line", std::string(3 * MaxLineLength, ' ') + "quit\nquit\n",
       "No Game ] " + tooLong + "No Game ] Goodbye.\n"},
      {"protocol mode ignores it silently",
       "xboard\n" + std::string(MaxLineLength + 1, 'z') + "\nping 1\n", "No Game ] pong 1\n"},
      {"a move before any game", "e2e4\n", "No Game ] No Game ] Goodbye.\n"},
      {"no prompt and no goodbye in protocol mode", "xboard\nabout\nquit\n",
       "No Game ] \n Corvane 1.1, a console chess program.\n Known bugs:\n"
       "  * Mediocre WinBoard support.\n  * Can only handle one position in a FEN file.\n"
       "  * Incomplete PGN savegame support.\n\n"},
      {"input end in protocol mode", "xboard\n", "No Game ] "},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.input);
    EXPECT_EQ(s.run(), kLoopStart + c.output);
  }
}

TEST(MainLoop, MovesAndWhatSplittingMakesOfThem) {
  const std::string afterE4 =
      "Performing Move.\n"
      "\n8 rnbqkbnr\n7 pppppppp\n6 ........\n5 ........\n4 ....P...\n3 ........\n"
      "2 PPPP.PPP\n1 RNBQKBNR\n\n  ABCDEFGH\n\n";
  // A trailing space only adds an empty argument and leaves e2e4 as the command word, which the
  // loop still plays. A leading space makes the command word empty, so there is no move to find.
  const LoopCase cases[] = {
      {"a legal move", "e2e4\n", "White ] " + afterE4 + "Black ] Goodbye.\n"},
      {"a trailing space still plays the move", "e2e4 \n",
       "White ] " + afterE4 + "Black ] Goodbye.\n"},
      {"a leading space makes it no move", " e2e4\n", "White ] White ] Goodbye.\n"},
      {"an illegal move does nothing", "e2e5\n", "White ] White ] Goodbye.\n"},
      {"case matters for moves too", "E2E4\n", "White ] White ] Goodbye.\n"},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The input that starts the game comes first, so its prompt and output precede those of the
    // case.
    Session s(kNewTwoPlayers + c.input);
    EXPECT_EQ(s.run(), kLoopStart + "No Game ] " + kNewTwoPlayersOutput + c.output);
  }
}

TEST(MainLoop, PromptShowsCheck) {
  Session s("quit\n");
  // The rook on e1 attacks the king on e8 along the open e-file, and black is to move.
  ASSERT_EQ(s.game.board.setFromFen("4k3/8/8/8/8/8/8/4RK2 b - - 0 1"), FenOk);
  EXPECT_EQ(s.run(), kLoopStart + "Black <CHECK> ] Goodbye.\n");

  Session w("quit\n");
  // Here the rook stands on d1 and attacks d8, beside the king, so the prompt carries no mark.
  ASSERT_EQ(w.game.board.setFromFen("4k3/8/8/8/8/8/8/3R2K1 w - - 0 1"), FenOk);
  EXPECT_EQ(w.run(), kLoopStart + "White ] Goodbye.\n");
}

TEST(ParseCommand, ResultsForMovesAndNonCommands) {
  Session s;
  EXPECT_EQ(ParseCommand(s.game, "e2e4"), ParseNoCommand) << "before any game";
  newGame(s.game);
  EXPECT_EQ(ParseCommand(s.game, "e2e4"), ParseMove);
  EXPECT_EQ(ParseCommand(s.game, "e2e5"), ParseNoCommand);
  EXPECT_EQ(ParseCommand(s.game, "e2e4 "), ParseNoCommand)
      << "an argument word makes it no command";
  EXPECT_EQ(ParseCommand(s.game, "flags"), ParseNoCommand);
  EXPECT_EQ(ParseCommand(s.game, "quit"), ParseQuit);
  EXPECT_EQ(ParseCommand(s.game, "x 1 2 3 4 5 6 7 8 9 10 11"), ParseTooMany);
  // The line with eleven arguments printed nothing here, as its error message comes from the main
  // loop; quit prints its own goodbye.
  EXPECT_EQ(s.take(), "Goodbye.\n");
  EXPECT_EQ(s.game.board.sideToMove, White) << "ParseCommand plays no move itself";
}

TEST(ReadNumber, ReadsLikeTextToLong) {
  // Leading blanks and a sign are accepted, reading stops at the first character that is no digit,
  // and no digits give 0. The base is ten, so 0x10 stops at the x and gives 0. Values beyond the
  // range of int are clamped to its limits, not wrapped.
  const std::pair<std::string, int> cases[] = {
      {"7", 7},
      {"", 0},
      {"x", 0},
      {"  12", 12},
      {"+3", 3},
      {"-4", -4},
      {"5x", 5},
      {"0x10", 0},
      {"007", 7},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(readNumber(text), value) << "'" << text << "'";
}

}  // namespace
}  // namespace corvane
