// The console command table: the game tests, new and its setup questions,
// history, resign, about, book, sd, and the protocol words outside protocol mode.
#include "console/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classic/fixed_depth_search.h"
#include "game/fixed_depth_player.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::kBlackQuestion;
using testing::kLoopStart;
using testing::kNameQuestion;
using testing::kWhiteQuestion;
using testing::Session;

// Commands that need a side to move answer with this line both before the first game and after a
// resignation, so both tests compare against it.
const std::string kNoGame = "No game in progress.\n";

// Runs each line through the interpreter (moves too, as the main loop would not
// here: a move line is simply not a command) and returns what was written.
std::string runCommand(Session& s, const std::string& line, ParseResult expected = ParseDone) {
  // Drops whatever earlier steps left in the output, so the text returned is what this one line
  // wrote and nothing else.
  s.take();
  EXPECT_EQ(ParseCommand(s.game, line), expected) << line;
  return s.take();
}

TEST(Commands, NeedAGameBeforeTheFirstGame) {
  const char* const lines[] = {
      "display",   "moves",     "draw",       "undo",   "remove",
      "hint",      "go",        "history",    "edit",   "setboard 8/8/8/8/8/8/8/8 w",
      "savepos x", "loadpos x", "savegame x", "resign", "abort",
  };
  // A fresh session for each line keeps one command from starting a game that the next would then
  // find. The hasGame check catches a command that prints the refusal but sets up a game anyway.
  for (const char* line : lines) {
    Session s;
    EXPECT_EQ(runCommand(s, line), kNoGame);
    EXPECT_FALSE(s.game.hasGame()) << line;
  }
}

// Each word is tried with an argument and bare, since some would act only on one form. Having no
// output is not enough: the side to move, black's human flag and white's name are checked too,
// because those are what words such as "black", "computer" or "name 1" could change silently.
TEST(Commands, ProtocolWordsAreNoCommandsAtTheConsole) {
  const char* const words[] = {
      "playother", "name",     "white",   "black",    "time",   "level", "otim",
      "?",         "computer", "ping",    "force",    "bogus",  "st",    "post",
      "nopost",    "rating",   "ics",     "random",   "result", "hard",  "easy",
      "accepted",  "rejected", "analyze", "protover",
  };
  for (const char* word : words) {
    Session s;
    newGame(s.game);
    s.game.blackPlayer.isHuman = 0;
    EXPECT_EQ(runCommand(s, std::string(word) + " 1", ParseNoCommand), "");
    EXPECT_EQ(runCommand(s, word, ParseNoCommand), "");
    EXPECT_EQ(s.game.board.sideToMove, White) << word;
    EXPECT_EQ(s.game.blackPlayer.isHuman, 0) << word;
    EXPECT_EQ(s.game.whitePlayer.name, "Player") << word;
  }
}

// The fields are first given values a new game would not have, so each check afterwards proves a
// reset or a deliberate survival. The set-up flag returns to 0 while the set-up text stays, and
// protocol mode and the search depth are kept as well.
TEST(Commands, NewResetsTheGame) {
  Session s;
  s.game.xboardMode = 1;  // no setup questions
  s.game.setupFen = "8/8/8/8/8/8/8/8 w - - 0 1";
  s.game.setUp = 1;
  s.game.result = ResultDraw;
  // Only the count is raised, with no moves stored behind it; that is enough to show that it goes
  // back to 0.
  s.game.history.moves.count = 7;
  s.game.whitePlayer.isHuman = 0;
  s.game.computer->setDepth(3);
  EXPECT_EQ(runCommand(s, "new"), "");
  EXPECT_EQ(s.game.board.sideToMove, White);
  // rfind with position 0 is a prefix test: it compares placement, side and castling rights and
  // leaves the en passant field and the counters out.
  EXPECT_EQ(s.game.board.toFen().rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 0),
            0u);
  EXPECT_EQ(s.game.whitePlayer.name, "Player");
  EXPECT_EQ(s.game.whitePlayer.isHuman, 1);
  EXPECT_EQ(s.game.whitePlayer.colour, White);
  EXPECT_EQ(s.game.blackPlayer.name, "Computer");
  EXPECT_EQ(s.game.blackPlayer.isHuman, 0);
  EXPECT_EQ(s.game.blackPlayer.colour, Black);
  EXPECT_EQ(s.game.history.moves.count, 0);
  EXPECT_EQ(s.game.result, 0);
  EXPECT_EQ(s.game.setUp, 0);
  EXPECT_EQ(s.game.setupFen, "8/8/8/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(s.game.xboardMode, 1);
  EXPECT_EQ(s.game.computer->depth(), 3) << "the depth outlives a new game";
}

// One run of the setup: the answers are the session's whole input, and the questions string shows
// how often each question was written.
struct SetupCase {
  const char* name;
  std::string answers;
  std::string questions;  // what the setup writes
  int whiteHuman;
  std::string whiteName;
  int blackHuman;
  std::string blackName;
};

// An unusable answer repeats the same question. In the rejected case "Computer", "comp", the empty
// line and " c" fail and "c" is taken, giving five white questions; then "P" and "player " fail
// and "p" is taken, giving three for black and one for the name. When input ends, a side not fully
// answered keeps the new game's values, so "p" without a name leaves "Player", and black is not
// asked.
TEST(Setup, Answers) {
  const std::string w = kWhiteQuestion, b = kBlackQuestion, n = kNameQuestion;
  const std::string longName(150, 'n');
  const SetupCase cases[] = {
      {"person and computer", "p\nAlice\nc\n", w + n + b, 1, "Alice", 0, "Corvane AI"},
      {"long words", "computer\nplayer\nBob\n", w + b + n, 0, "Corvane AI", 1, "Bob"},
      {"rejected answers are asked again", "Computer\ncomp\n\n c\nc\nP\nplayer \np\nBo\n",
       w + w + w + w + w + b + b + b + n, 0, "Corvane AI", 1, "Bo"},
      {"a name with spaces is kept whole", "p\n  Ann  Lee \np\n\n", w + n + b + n, 1, "  Ann  Lee ",
       1, ""},
      {"a long name is cut to 99 characters", "p\n" + longName + "\nc\n", w + n + b, 1,
       longName.substr(0, 99), 0, "Corvane AI"},
      {"CRLF answers", "p\r\nAl\r\nc\r\n", w + n + b, 1, "Al", 0, "Corvane AI"},
      {"input ends at the first question", "", w, 1, "Player", 0, "Computer"},
      {"input ends after rejected answers", "x\ny\n", w + w + w, 1, "Player", 0, "Computer"},
      {"input ends at the name", "p\n", w + n, 1, "Player", 0, "Computer"},
      {"input ends at black's question", "c\n", w + b, 0, "Corvane AI", 0, "Computer"},
      {"input ends at black's name", "p\nAl\np\n", w + n + b + n, 1, "Al", 0, "Computer"},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.answers);
    EXPECT_EQ(runCommand(s, "new"), "Game Setup\n" + c.questions);
    EXPECT_EQ(s.game.whitePlayer.isHuman, c.whiteHuman);
    EXPECT_EQ(s.game.whitePlayer.name, c.whiteName);
    EXPECT_EQ(s.game.blackPlayer.isHuman, c.blackHuman);
    EXPECT_EQ(s.game.blackPlayer.name, c.blackName);
    EXPECT_EQ(s.game.board.sideToMove, White);
  }
}

// Here the command and its answers share one input. The end at the name question returns to the
// main loop, whose prompt already says White because the game was set up before the questions; the
// loop then meets the end of input itself and says goodbye.
TEST(Setup, InputEndDuringTheQuestionsEndsTheProgram) {
  Session s("new\np\n");
  EXPECT_EQ(s.run(), kLoopStart + "No Game ] Game Setup\n" + kWhiteQuestion + kNameQuestion +
                         "White ] Goodbye.\n");
}

struct HistoryCase {
  const char* name;
  std::string fen;  // empty: the start position
  std::string input;
  std::string history;
};

// When black moves first, "..." fills white's place in pair 1, so the next white move opens pair
// 2: e5, Nf3, e4 becomes "1. ...  e5" and "2. Nf3  e4".
TEST(History, Lists) {
  const HistoryCase cases[] = {
      {"no move yet", "", "", ""},
      {"one white move", "", "e2e4\n", "1. e4\n"},
      {"a pair and one more", "", "e2e4\ne7e5\ng1f3\n", "1. e4  e5\n2. Nf3\n"},
      {"check marked", "", "e2e4\nf7f6\nd1h5\n", "1. e4  f6\n2. Qh5+\n"},
      {"a game that began with black", "4k3/4p3/8/8/8/8/8/4K1N1 b - - 0 1", "e7e5\ng1f3\ne5e4\n",
       "1. ...  e5\n2. Nf3  e4\n"},
      {"black's first move alone", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e6\n", "1. ...  e6\n"},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Protocol mode keeps the board displays out of the output.
    Session s("xboard\n" + c.input + "history\nquit\n");
    newGame(s.game);
    if (!c.fen.empty()) {
      ASSERT_EQ(s.game.board.setFromFen(c.fen.c_str()), FenOk);
    }
    // With both sides human the typed moves alternate and the engine does not answer in between.
    s.game.blackPlayer.isHuman = 1;
    // Taken before the run, because the moves change the side to move. It is expected once: after
    // "xboard" there are no more prompts, and quit prints no goodbye.
    const std::string prompt = s.game.board.sideToMove == Black ? "Black ] " : "White ] ";
    EXPECT_EQ(s.run(), kLoopStart + prompt + c.history);
  }
}

// "force" keeps the engine from replying, so moves for both sides can be typed. Four moves precede
// the second "new", and only the one after it may be listed.
TEST(History, ANewGameForgetsTheOldMoves) {
  Session s("xboard\nnew\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nnew\nforce\ne2e4\nhistory\nquit\n");
  EXPECT_EQ(s.run(), kLoopStart + "No Game ] 1. e4\n");
}

// The side to move is the one that resigns, so the result names the other side. Afterwards the
// board has no side to move while hasGame stays true, and that difference decides which commands
// still answer.
TEST(Resign, EndsTheGame) {
  struct Case {
    const char* line;
    std::string fen;
    std::string message;
    int result;
  } cases[] = {
      {"resign", "", "White resigns.\n", ResultBlackWon},
      {"abort", "", "White resigns.\n", ResultBlackWon},
      {"resign", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", "Black resigns.\n", ResultWhiteWon},
      {"abort", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", "Black resigns.\n", ResultWhiteWon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Session s;
    newGame(s.game);
    if (!c.fen.empty()) {
      ASSERT_EQ(s.game.board.setFromFen(c.fen.c_str()), FenOk);
    }
    EXPECT_EQ(runCommand(s, c.line), c.message);
    EXPECT_EQ(s.game.result, c.result);
    EXPECT_EQ(s.game.board.sideToMove, NoGame);
    EXPECT_TRUE(s.game.hasGame());
    EXPECT_EQ(runCommand(s, c.line), kNoGame);
    EXPECT_EQ(s.game.result, c.result) << "a second resignation changes nothing";
    // The ended game still answers the commands that only look at it.
    EXPECT_EQ(runCommand(s, "history"), "");
    EXPECT_NE(runCommand(s, "display"), kNoGame);
    // No side is left for the engine to move for.
    EXPECT_EQ(runCommand(s, "go"), kNoGame);
    EXPECT_EQ(runCommand(s, "hint"), kNoGame);
    EXPECT_EQ(runCommand(s, "moves"), kNoGame);
  }
}

// The prompt follows the side to move, so it reads "No Game" after a resignation even though the
// ended game can still be displayed.
TEST(Resign, PromptAfterwards) {
  Session s("resign\nquit\n");
  newGame(s.game);
  EXPECT_EQ(s.run(), kLoopStart + "White ] White resigns.\nNo Game ] Goodbye.\n");
}

TEST(About, BothWordsWriteTheAboutText) {
  const std::string about =
      "\n"
      " Corvane 1.1, a console chess program.\n"
      " Known bugs:\n"
      "  * Mediocre WinBoard support.\n"
      "  * Can only handle one position in a FEN file.\n"
      "  * Incomplete PGN savegame support.\n"
      "\n";
  // Extra words after the command are ignored, and protocol mode does not silence the text.
  for (const char* line : {"about", "bk", "about me", "bk 1 2"}) {
    Session s;
    EXPECT_EQ(runCommand(s, line), about) << line;
    s.game.xboardMode = 1;
    EXPECT_EQ(runCommand(s, line), about) << line << " in protocol mode";
  }
}

struct EngineCommandCase {
  std::string line;
  std::string output;
  int useBook;   // afterwards
  int maxDepth;  // afterwards
};

// Each single blank separates words, so "book " has one empty parameter, unlike "book", and "sd
// 9" is refused because its first parameter is empty. "sd 8x 3" reads the leading 8 and ignores
// the rest. 4294967300 is 2^32 + 4, which would pass as 4 if it were cut to 32 bits. Refused lines
// must leave the defaults, book on and depth 6.
TEST(BookAndDepth, Messages) {
  const std::string report = "Book Report\n-----------\nNumber of Positions (Both colors): 0\n";
  const EngineCommandCase cases[] = {
      {"book", "The AI is using the openingbook.\n" + report, 1, 6},
      {"book off", "The AI is now NOT using the openingbook.\n", 0, 6},
      {"book on", "The AI is now using the openingbook.\n", 1, 6},
      {"book yes", "Unknown parameter 'yes'.\n", 1, 6},
      {"book On", "Unknown parameter 'On'.\n", 1, 6},
      {"book ", "Unknown parameter ''.\n", 1, 6},
      {"book on off", "Illegal number of parameters.\n", 1, 6},
      {"sd", "Current depth is: 6\n", 1, 6},
      {"sd 7", "Depth changed to: 7\n", 1, 7},
      {"sd 1", "Depth changed to: 1\n", 1, 1},
      {"sd 14", "Depth changed to: 14\n", 1, 14},
      {"sd  9", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd 0", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd 15", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd x", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd -3", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd 4294967300", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd 8x 3", "Depth changed to: 8\n", 1, 8},
      {"sd  +5", "Accepted values range between 1 and 14.\n", 1, 6},
      {"sd +5", "Depth changed to: 5\n", 1, 5},
  };
  for (const EngineCommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    Session s;
    EXPECT_EQ(runCommand(s, c.line), c.output);
    EXPECT_EQ(s.game.computer->useBook(), c.useBook);
    EXPECT_EQ(s.game.computer->depth(), c.maxDepth);
  }
}

TEST(BookAndDepth, ReportFollowsTheSwitch) {
  Session s;
  runCommand(s, "book off");
  // The first 37 characters are the status sentence with its line end; the book report after it is
  // not compared here.
  EXPECT_EQ(runCommand(s, "book").substr(0, 37), "The AI is NOT using the openingbook.\n");
  runCommand(s, "sd 3");
  EXPECT_EQ(runCommand(s, "sd"), "Current depth is: 3\n");
}

}  // namespace
}  // namespace corvane
