#include "console/positions.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/game.h"
#include "game/play.h"
#include "support/moves.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";
constexpr const char* kQuestion = "File already exists. Overwrite? <y[es]/n[o]> : ";
constexpr const char* kSaveFailed = "An error occured while saving the file. Data might be lost.\n";

class PositionFiles : public testing::InTempDirectory {};

// before, then count times 'x', then after.
std::string padded(const std::string& before, std::size_t count, const std::string& after) {
  std::string text = before;
  text.append(count, 'x');
  return text + after;
}

// A game in progress in protocol mode, where the reset after a failure ("new")
// asks nothing, so the output is only what the command under test wrote.
struct QuietGame : testing::Session {
  explicit QuietGame(const std::string& input = "") : Session(input) {
    newGame(game);
    game.xboardMode = 1;
  }
};

TEST(DefaultExtension, AddedOnlyWithoutAnyDot) {
  const struct {
    const char* name;
    const char* result;
  } cases[] = {{"game", "game.pgx"},     {"game.txt", "game.txt"}, {"../game", "../game"},
               {"a.b/game", "a.b/game"}, {"game.", "game."},       {"", ".pgx"}};
  for (const auto& c : cases) EXPECT_EQ(withDefaultExtension(c.name, ".pgx"), c.result);
  EXPECT_EQ(withDefaultExtension("pos", ".fen"), "pos.fen");
}

TEST(SetBoard, ReportsEachOutcomeAndResetsAfterFailure) {
  struct Case {
    std::vector<std::string> words;
    const char* output;
    int result;
    const char* fenAfter;  // the position afterwards: the set one, or the new game's
  };
  const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 3 17";
  const Case cases[] = {
      {{"r3k2r/8/8/8/8/8/8/R3K2R", "b", "Kq", "-", "3", "17"}, "Board set OK.\n", 0, castling},
      {{"D"}, "Board set OK.\n", 0, kStartFen},
      // The empty word of a double blank reaches the reader as a blank.
      {{"4k3/8/8/8/8/8/8/4K3", "", "w", "-", "-", "0", "1"},
       "Set FAILED: Invalid player to move. Resetting.\n",
       1,
       kStartFen},
      {{"4k3/8/8/8/8/8/8/4K3"}, "Set FAILED: Invalid FEN string! Resetting.\n", 1, kStartFen},
      {{"4k3/8/8/8/8/8/8/4KK2", "w", "-", "-", "0", "1"},
       "Set FAILED: Illegal number of kings. Resetting.\n",
       1,
       kStartFen},
      {{"4k3/8/8/8/8/8/8/4Kx2", "w", "-", "-", "0", "1"},
       "Set FAILED: Illegal char in FEN string. Resetting.\n",
       1,
       kStartFen},
      {{"4k3/8/8/8/8/8/8/4K3", "W", "-", "-", "0", "1"},
       "Set FAILED: Invalid player to move. Resetting.\n",
       1,
       kStartFen},
  };
  for (const Case& c : cases) {
    QuietGame s;
    s.game.board.setFromFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");  // not the start position
    s.game.history.moves.count = 2;
    std::vector<std::string> args = c.words;
    args.resize(MaxArguments);  // the console hands on all ten words
    EXPECT_EQ(setBoard(s.game, static_cast<int>(c.words.size()), args, true), c.result);
    EXPECT_EQ(s.take(), c.output) << c.words[0];
    EXPECT_EQ(s.game.board.toFen(), c.fenAfter) << c.words[0];
    EXPECT_EQ(s.game.history.moves.count, 0);
    EXPECT_EQ(s.game.setUp, c.result == 0 ? 1 : 0);
    if (c.result == 0) {
      std::string joined;
      for (std::size_t i = 0; i < c.words.size(); ++i) joined += (i ? " " : "") + c.words[i];
      EXPECT_EQ(s.game.setupFen, joined);
    }
  }
}

TEST(SetBoard, NeedsWordsAndASideToMove) {
  QuietGame s;
  s.game.history.moves.count = 3;
  EXPECT_EQ(setBoard(s.game, 0, std::vector<std::string>(MaxArguments), true), 1);
  EXPECT_EQ(s.take(), "Setboard requires arguments.\n");
  EXPECT_EQ(s.game.history.moves.count, 0);

  s.game.board.setSideToMove(NoGame);
  s.game.markWhiteWon();
  EXPECT_EQ(setBoard(s.game, 1, {"D"}, true), 1);
  EXPECT_EQ(s.take(), "No game in progress. Please start a new one before setting board.\n");
  EXPECT_EQ(s.game.board.sideToMove, NoGame);
}

TEST(SetBoard, ResetOnlyWhenAsked) {
  // At the console the reset runs "new" with its setup questions.
  testing::Session asked("p\nAnn\np\nBob\n");
  newGame(asked.game);
  EXPECT_EQ(setBoard(asked.game, 1, {"8/8/8/8/8/8/8/8 w - - 0 1"}, true), 1);
  EXPECT_TRUE(
      asked.take().starts_with("Set FAILED: Illegal number of kings. Resetting.\nGame Setup\n"));
  EXPECT_EQ(asked.game.whitePlayer.name, "Ann");

  testing::Session left;
  newGame(left.game);
  EXPECT_EQ(setBoard(left.game, 1, {"8/8/8/8/8/8/8/8 w - - 0 1"}, false), 1);
  EXPECT_EQ(left.take(), "Set FAILED: Illegal number of kings. Resetting.\n");
  EXPECT_EQ(left.game.setUp, 0);
}

// The set-up record holds 511 characters: a text of that length is kept whole,
// a longer one is refused rather than cut into another position.
TEST(SetBoard, TextLongerThanTheSetUpRecordIsRefused) {
  const std::string fen = "4k3/8/8/8/8/8/8/4K3 w - - bm Ke2; id \"";
  const std::string tail = "\";";
  const std::size_t padding = MaxSetupFenLength - fen.size() - tail.size();

  QuietGame fits;
  const std::string longest = fen + std::string(padding, 'x') + tail;
  ASSERT_EQ(longest.size(), static_cast<std::size_t>(MaxSetupFenLength));
  EXPECT_EQ(setBoard(fits.game, 1, {longest}, true), 0);
  EXPECT_EQ(fits.take(), "Board set OK.\n");
  EXPECT_EQ(fits.game.setupFen, longest);

  QuietGame over;
  const std::string tooLong = fen + std::string(padding + 1, 'x') + tail;
  EXPECT_EQ(setBoard(over.game, 1, {tooLong}, true), 1);
  EXPECT_EQ(over.take(), "Set FAILED: Invalid FEN string! Resetting.\n");
  EXPECT_EQ(over.game.board.toFen(), kStartFen);
  EXPECT_EQ(over.game.setUp, 0);

  // Split into words, the joined text counts.
  QuietGame words;
  std::vector<std::string> split = {"4k3/8/8/8/8/8/8/4K3",   "w", "-", "-", "bm", "Ke2;", "id",
                                    padded("\"", 600, "\";")};
  EXPECT_EQ(setBoard(words.game, static_cast<int>(split.size()), split, true), 1);
  EXPECT_EQ(words.take(), "Set FAILED: Invalid FEN string! Resetting.\n");
}

TEST_F(PositionFiles, SavedPositionLoadsBackWithItsCounters) {
  const std::string fen = "r3k2r/pp3ppp/8/8/8/8/PP3PPP/R3K2R b Kq - 7 23";
  QuietGame saver;
  saver.game.board.setFromFen(fen.c_str());
  savePosition(saver.game, 1, "pos");
  EXPECT_EQ(saver.take(), "Position saved.\n");
  EXPECT_EQ(read("pos.fen"), fen + "\n");

  QuietGame loader;
  loadPosition(loader.game, 1, "pos");
  EXPECT_EQ(loader.take(), "Board set OK.\n");
  EXPECT_EQ(loader.game.board.toFen(), fen);
  EXPECT_EQ(loader.game.setupFen, fen);
  EXPECT_EQ(loader.game.setUp, 1);
}

TEST_F(PositionFiles, LoadReadsTheFirstLineOnly) {
  const struct {
    const char* content;
    const char* output;
    const char* fenAfter;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 9\nD\n", "Board set OK.\n", "4k3/8/8/8/8/8/8/4K3 b - - 0 9"},
      {"D", "Board set OK.\n", kStartFen},
      {"", "Set FAILED: Invalid FEN string! Resetting.\n", kStartFen},
      {"\nD\n", "Set FAILED: Invalid FEN string! Resetting.\n", kStartFen},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 junk\n", "Board set OK.\n", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
  };
  for (const auto& c : cases) {
    write("in.fen", c.content);
    QuietGame s;
    s.game.board.setFromFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    loadPosition(s.game, 1, "in.fen");
    EXPECT_EQ(s.take(), c.output) << c.content;
    EXPECT_EQ(s.game.board.toFen(), c.fenAfter) << c.content;
  }

  // A first line longer than the set-up record is refused, not cut to a position.
  write("long.fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1" + std::string(2000, ' ') + "\n");
  QuietGame s;
  loadPosition(s.game, 1, "long");
  EXPECT_EQ(s.take(), "Set FAILED: Invalid FEN string! Resetting.\n");
}

TEST_F(PositionFiles, CommandErrors) {
  QuietGame s;
  for (int argc : {0, 2}) {
    loadPosition(s.game, argc, "pos");
    savePosition(s.game, argc, "pos");
    EXPECT_EQ(s.take(), "Illegal number of parameters.\nIllegal number of parameters.\n");
  }
  loadPosition(s.game, 1, "missing");
  EXPECT_EQ(s.take(), "Cannot open file 'missing.fen' for input.\n");
  savePosition(s.game, 1, "no-such-dir/pos");
  EXPECT_EQ(s.take(), "Cannot open file 'no-such-dir/pos.fen' for output.\n");
  EXPECT_FALSE(fs::exists("no-such-dir"));

  // Only regular files are read or written.
  fs::create_directory("dir.fen");
  loadPosition(s.game, 1, "dir.fen");
  EXPECT_EQ(s.take(), "Cannot open file 'dir.fen' for input.\n");
  savePosition(s.game, 1, "dir.fen");
  EXPECT_EQ(s.take(), "Cannot open file 'dir.fen' for output.\n");
}

TEST_F(PositionFiles, OverwriteIsAskedAndHonoured) {
  const struct {
    const char* input;
    const char* output;
    bool replaced;
  } cases[] = {
      {"yes\n", "Position saved.\n", true},
      {"y\n", "Position saved.\n", true},
      {"maybe\nno\n", "Aborting save.\n", false},
      {"n\n", "Aborting save.\n", false},
      {"", "Aborting save.\n", false},
  };
  for (const auto& c : cases) {
    write("pos.fen", "old\n");
    QuietGame s(c.input);
    savePosition(s.game, 1, "pos");
    const std::string out = s.take();
    EXPECT_TRUE(out.starts_with(kQuestion)) << c.input;
    EXPECT_TRUE(out.ends_with(c.output)) << out;
    EXPECT_EQ(read("pos.fen"), c.replaced ? std::string(kStartFen) + "\n" : "old\n") << c.input;
  }
}

// The question reads one whole line per answer and stops at the end of input.
TEST(ConfirmOverwrite, AcceptsExactAnswersOnly) {
  const struct {
    const char* input;
    bool yes;
    int questions;
    const char* unread;
  } cases[] = {
      {"y\nrest\n", true, 1, "rest\n"},
      {"yes\n", true, 1, ""},
      {"n\nrest\n", false, 1, "rest\n"},
      {"no\n", false, 1, ""},
      {"Y\nYes\n y\nyes \n\nyes\n", true, 6, ""},
      {"maybe\n", false, 2, ""},
      {"", false, 1, ""},
      {"y", true, 1, ""},
      // Longer than the 9 characters an answer holds: no answer at all.
      {"yyyyyyyyyy\nn\n", false, 2, ""},
      {"yesyesyes\ny\n", true, 2, ""},
      // The one line rule: a CR before the line end is no part of the answer.
      {"y\r\nrest\n", true, 1, "rest\n"},
      {"no\r\n", false, 1, ""},
  };
  for (const auto& c : cases) {
    testing::Session s(c.input);
    EXPECT_EQ(confirmOverwrite(s.game), c.yes) << c.input;
    std::string expected;
    for (int i = 0; i < c.questions; ++i) expected += kQuestion;
    if (!c.yes) expected += "Aborting save.\n";
    EXPECT_EQ(s.take(), expected) << c.input;
    std::string unread;
    std::getline(s.in, unread, '\0');
    EXPECT_EQ(unread, c.unread) << c.input;
  }

  // A long answer is read whole and passed over, however long.
  testing::Session s(padded("y", 100000, "s\nyes\n"));
  EXPECT_TRUE(confirmOverwrite(s.game));
  EXPECT_EQ(s.take(), std::string(kQuestion) + kQuestion);
}

TEST_F(PositionFiles, DevicesAreNeitherReadNorWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", "full.fen");
  QuietGame s("y\n");
  savePosition(s.game, 1, "full.fen");
  loadPosition(s.game, 1, "full.fen");
  EXPECT_EQ(s.take(),
            "Cannot open file 'full.fen' for output.\nCannot open file 'full.fen' for input.\n");
}

// Every position a move can reach is written so that it reads back: a pawn on
// its first rank double-steps past a square no FEN can name.
TEST_F(PositionFiles, ReachablePositionsLoadBack) {
  const struct {
    const char* fen;
    const char* move;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a1a3"},
      {"4k2p/8/8/8/8/8/8/4K3 b - - 0 1", "h8h6"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 9999999999 9999999999", "e1e2"},
  };
  for (const auto& c : cases) {
    QuietGame s;
    ASSERT_EQ(s.game.board.setFromFen(c.fen), FenOk) << c.fen;
    ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, c.move), 1));
    const std::string written = s.game.board.toFen();
    savePosition(s.game, 1, "p");
    loadPosition(s.game, 1, "p");
    EXPECT_EQ(s.take(), "Position saved.\nBoard set OK.\n") << c.fen;
    EXPECT_EQ(s.game.board.toFen(), written);
    std::remove("p.fen");
  }
}

// A position file written with CRLF line ends: the CR is no part of the FEN.
TEST_F(PositionFiles, CrlfFilesLoadWithoutTheCr) {
  write("crlf.fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1\r\n");
  QuietGame s;
  loadPosition(s.game, 1, "crlf");
  EXPECT_EQ(s.take(), "Board set OK.\n");
  EXPECT_EQ(s.game.setupFen, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

}  // namespace
}  // namespace corvane
