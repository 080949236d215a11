/*
 * Checks that games saved as .pgx text load back unchanged, and that bad files, names and answers
 * end in a message. play() feeds moves to a Game, saveGame writes it, and the tests either look at
 * the text or pass it through loadGame into a second Game for expectSameGame. Damaged input is
 * built from header() plus a move section. A Session joins a game with scripted input and captured
 * output; take() returns what was printed since the last take, so leftovers must be taken before
 * an exact comparison.
 */
#include "console/gamefiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/game.h"
#include "console/positions.h"
#include "game/play.h"
#include "notation/coordinate.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The last field counts black's finished moves and starts at 0 in a new game: after 1. e4 it is
// still 0, after black's reply it is 1.
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";
constexpr const char* kSaveFailed = "An error occured while saving the file. Data might be lost.\n";

class GameFiles : public testing::InTempDirectory {};

// Plays coordinate words as the loader replays moves: quietly.
void play(Game& game, const std::vector<std::string>& words) {
  // The words must be parsed one by one, since each is read against the board left by the move
  // before it. A failed assertion returns from this helper only; the calling test goes on.
  for (const std::string& word : words) {
    const Move move = parseCoordinateMove(word.c_str(), game.board);
    ASSERT_FALSE(move.isNone()) << word;
    ASSERT_TRUE(performMove(game, move, 1)) << word;
  }
}

// Both knights are home again after four plies, so the cycle stays legal at any length. 25 plies
// make six full cycles and one more g1f3.
std::vector<std::string> knightShuffle(int plies) {
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<std::string> words;
  for (int i = 0; i < plies; ++i) words.push_back(cycle[i % 4]);
  return words;
}

// setUp brings its own line ends, because a set-up game needs two lines, SetUp and FEN; result is
// the bare token without quotes. The text ends with the blank line after the tags, so callers
// append the move section directly.
std::string header(const std::string& setUp = "[SetUp \"0\"]\n", const std::string& result = "*") {
  return "[Event \"CORVANE 1.0 Game\"]\n[Site \"Unknown Computer\"]\n[Date \"????.??.??\"]\n"
         "[Round \"1\"]\n[White \"Ann\"]\n[WhiteType \"human\"]\n[Black \"Bob\"]\n"
         "[BlackType \"program\"]\n" +
         setUp + "[Result \"" + result + "\"]\n\n";
}

void expectSameGame(const Game& loaded, const Game& saved) {
  EXPECT_EQ(loaded.board.toFen(), saved.board.toFen());
  // Asserted before the loop, which indexes both histories with the saved count; a shorter loaded
  // history would be read past its moves.
  ASSERT_EQ(loaded.history.moves.count, saved.history.moves.count);
  for (int i = 0; i < saved.history.moves.count; ++i) {
    EXPECT_EQ(loaded.history.moves[i], saved.history.moves[i]) << i;
    EXPECT_EQ(loaded.moveTextAt(i), saved.moveTextAt(i)) << i;
  }
  EXPECT_EQ(loaded.whitePlayer.name, saved.whitePlayer.name);
  EXPECT_EQ(loaded.whitePlayer.isHuman, saved.whitePlayer.isHuman);
  EXPECT_EQ(loaded.blackPlayer.name, saved.blackPlayer.name);
  EXPECT_EQ(loaded.blackPlayer.isHuman, saved.blackPlayer.isHuman);
  EXPECT_EQ(loaded.setUp, saved.setUp);
  // Only a set-up game has a text to compare, and it is compared letter for letter, not by
  // position: "D" must come back as "D".
  if (saved.setUp) {
    EXPECT_EQ(loaded.setupFen, saved.setupFen);
  }
}

TEST_F(GameFiles, WritesTagsAndNumberedMoves) {
  testing::Session s;
  newGame(s.game);
  play(s.game, {"e2e4", "e7e5", "g1f3", "b8c6"});
  // The name has no ending, so .pgx is added; a name that already ends in .pgx is used as it
  // stands.
  saveGame(s.game, 1, "game");
  EXPECT_EQ(s.take(), "Game saved.\n");
  EXPECT_EQ(read("game.pgx"),
            "[Event \"CORVANE 1.0 Game\"]\n"
            "[Site \"Unknown Computer\"]\n"
            "[Date \"????.??.??\"]\n"
            "[Round \"1\"]\n"
            "[White \"Player\"]\n"
            "[WhiteType \"human\"]\n"
            "[Black \"Computer\"]\n"
            "[BlackType \"program\"]\n"
            "[SetUp \"0\"]\n"
            "[Result \"*\"]\n"
            "\n"
            "1. e4 e5 2. Nf3 Nc6 *\n");
}

// A text that brings the line to 70 characters or more is followed by a line end, otherwise by a
// blank. Lines can thus pass 70: at 69 a blank and Ng8 still follow, which makes 73. The result
// token obeys the same rule and can end up alone on a line.
TEST_F(GameFiles, MoveSectionBreaksAfterTheTextReaching70) {
  const struct {
    const char* fen;  // nullptr: the start position
    std::vector<std::string> moves;
    const char* section;
  } cases[] = {
      {nullptr, {}, "*\n"},
      // "7. Ng1" ends at column 70 (line end), "13. Ng1" at 69 (blank); numbers of two digits.
      {nullptr,
       [] {
         std::vector<std::string> m = {"e2e4", "e7e5"};
         for (const std::string& w : knightShuffle(25)) m.push_back(w);
         return m;
       }(),
       "1. e4 e5 2. Nf3 Nf6 3. Ng1 Ng8 4. Nf3 Nf6 5. Ng1 Ng8 6. Nf3 Nf6 7. Ng1\n"
       "Ng8 8. Nf3 Nf6 9. Ng1 Ng8 10. Nf3 Nf6 11. Ng1 Ng8 12. Nf3 Nf6 13. Ng1 Ng8\n"
       "14. Nf3 *\n"},
      // A black text reaching 73 ends the line, leaving the result alone on the next.
      {nullptr,
       {"e2e4", "e7e5", "d2d4", "g8f6", "g1f3", "f6g8", "f3g1", "g8f6", "g1f3", "f6g8", "f3g1",
        "g8f6", "g1f3", "f6g8"},
       "1. e4 e5 2. d4 Nf6 3. Nf3 Ng8 4. Ng1 Nf6 5. Nf3 Ng8 6. Ng1 Nf6 7. Nf3 Ng8\n*\n"},
      {"r3k2r/ppp2ppp/8/8/8/8/PPP2PPP/R3K2R b KQkq - 0 1",
       {"e8g8", "e1c1", "a7a6"},
       "1. ... O-O 2. O-O-O a6 *\n"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1",
       {"e7d8q", "h8h7", "d8d3"},
       "1. e7xd8=Q+ Kh7 2. Qd3+ *\n"},
  };
  for (const auto& c : cases) {
    testing::Session s;
    newGame(s.game);
    if (c.fen) {
      ASSERT_EQ(setBoard(s.game, 1, {c.fen}, false), 0);
    }
    play(s.game, c.moves);
    s.take();
    // The file of the case before is still there, and saving over an existing file asks a question
    // first. Removing a missing file is no error.
    fs::remove("game.pgx");
    saveGame(s.game, 1, "game");
    ASSERT_EQ(s.take(), "Game saved.\n");
    const std::string file = read("game.pgx");
    const std::string setUp =
        c.fen ? std::string("[SetUp \"1\"]\n[FEN \"") + c.fen + "\"]\n" : "[SetUp \"0\"]\n";
    EXPECT_NE(file.find(setUp + "[Result \"*\"]\n\n"), std::string::npos) << file;
    // The blank line in front pins the start of the move section, so an extra move or line before
    // the expected text fails too.
    EXPECT_TRUE(file.ends_with("\n\n" + std::string(c.section))) << file;
  }
}

// The bits are tried in the order draw, white won, black won, and the first one set decides: draw
// with white won gives 1/2-1/2, both sides won gives 1-0.
TEST_F(GameFiles, ResultTokenFollowsTheResultBits) {
  const struct {
    int result;
    const char* token;
  } cases[] = {{ResultDraw, "1/2-1/2"},
               {ResultWhiteWon, "1-0"},
               {ResultBlackWon, "0-1"},
               {ResultDraw | ResultWhiteWon, "1/2-1/2"},
               {ResultWhiteWon | ResultBlackWon, "1-0"}};
  for (const auto& c : cases) {
    testing::Session s;
    newGame(s.game);
    play(s.game, {"e2e4"});
    s.game.result = c.result;
    s.game.board.setSideToMove(NoGame);
    fs::remove("game.pgx");
    saveGame(s.game, 1, "game.pgx");
    const std::string file = read("game.pgx");
    EXPECT_TRUE(
        file.ends_with(std::string("[Result \"") + c.token + "\"]\n\n1. e4 " + c.token + "\n"))
        << file;
  }
}

TEST_F(GameFiles, SavedGamesLoadBackMoveForMove) {
  struct Case {
    const char* fen;  // nullptr: the start position
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      {nullptr, {}},
      // Checks: texts Qh5+ and Qxg6+.
      {nullptr, {"e2e4", "f7f6", "d1h5", "g7g6", "h5g6", "h7g6"}},
      // Black moves first from a set-up position.
      {"r3k2r/ppp2ppp/8/8/8/8/PPP2PPP/R3K2R b KQkq - 0 1", {"e8g8", "e1c1", "a7a6"}},
      // "D" as the set-up text stands for the start position.
      {"D", {"d2d4"}},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", {"e7d8q", "h8h7", "d8d3"}},
      // A set-up text with quotes of its own is kept whole.
      {"4k3/8/8/8/8/8/8/4K2R w K - bm O-O; id \"test 1\"", {"e1g1"}},
      // Many lines, move numbers of three digits.
      {nullptr, knightShuffle(230)},
  };
  for (const Case& c : cases) {
    testing::Session saver;
    newGame(saver.game);
    // The names and black's type differ from what newGame sets, so a loader that skipped these
    // tags would be caught. One name holds a blank.
    saver.game.whitePlayer.setName("Ann Lee");
    saver.game.blackPlayer.setName("Bob");
    saver.game.blackPlayer.isHuman = 1;
    if (c.fen) {
      ASSERT_EQ(setBoard(saver.game, 1, {c.fen}, false), 0);
    }
    play(saver.game, c.moves);
    saver.take();
    fs::remove("round.pgx");
    saveGame(saver.game, 1, "round");
    ASSERT_EQ(saver.take(), "Game saved.\n");

    testing::Session loader;
    loadGame(loader.game, 1, "round");
    // The number continues from the one in a set-up FEN and grows with black's moves only: a FEN
    // at 30 followed by white's castling still reports 30.
    const std::string loaded =
        "Game Loaded. " + std::to_string(saver.game.board.blackPlies) + " full moves made.\n";
    EXPECT_EQ(loader.take(), c.fen ? "Board set OK.\n" + loaded : loaded);
    expectSameGame(loader.game, saver.game);

    // The same file with line ends of another system.
    std::string crlf;
    // Turns each \n into \r\n. A \r that was not dropped on loading would cling to the last word
    // of a line.
    for (char ch : read("round.pgx")) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    write("crlf.pgx", crlf);
    testing::Session again;
    loadGame(again.game, 1, "crlf.pgx");
    expectSameGame(again.game, saver.game);
  }
}

TEST_F(GameFiles, CommandErrorsLeaveTheGameAlone) {
  testing::Session s;
  for (int argc : {0, 2}) {
    saveGame(s.game, argc, "game");
    loadGame(s.game, argc, "game");
    EXPECT_EQ(s.take(), "Illegal number of parameters.\nIllegal number of parameters.\n");
  }
  loadGame(s.game, 1, "missing");
  EXPECT_EQ(s.take(), "Cannot open file 'missing.pgx' for input.\n");
  EXPECT_EQ(s.game.board.sideToMove, NoGame);

  newGame(s.game);
  play(s.game, {"e2e4"});
  // The file is valid, so the refusal can only come from the game in progress. The overwrite
  // checks further down use it again.
  write("game.pgx", header() + "*\n");
  loadGame(s.game, 1, "game");
  EXPECT_EQ(s.take(), "A game is in progress. Please 'resign' first.\n");
  EXPECT_EQ(s.game.history.moves.count, 1);

  saveGame(s.game, 1, "no-such-dir/game");
  EXPECT_EQ(s.take(), "Cannot open file 'no-such-dir/game.pgx' for output.\n");

  // Only regular files are read or written; nothing is asked about anything else.
  fs::create_directory("dir.pgx");
  // The answer y lies ready, so an overwrite question would show up in the output; the exact match
  // proves that none was asked.
  testing::Session dir("y\n");
  newGame(dir.game);
  saveGame(dir.game, 1, "dir.pgx");
  EXPECT_EQ(dir.take(), "Cannot open file 'dir.pgx' for output.\n");
  dir.game.xboardMode = 1;
  // Loading is refused while a side is to move, so the game is ended by hand to reach the file
  // check.
  dir.game.board.setSideToMove(NoGame);
  loadGame(dir.game, 1, "dir.pgx");
  EXPECT_EQ(dir.take(), "Cannot open file 'dir.pgx' for input.\n");

  // Overwriting: "no" leaves the file as it was, "yes" replaces it.
  testing::Session no("maybe\nno\n");
  newGame(no.game);
  saveGame(no.game, 1, "game");
  EXPECT_TRUE(no.take().ends_with("Aborting save.\n"));
  EXPECT_EQ(read("game.pgx"), header() + "*\n");
  testing::Session yes("yes\n");
  newGame(yes.game);
  saveGame(yes.game, 1, "game");
  EXPECT_TRUE(yes.take().ends_with("Game saved.\n"));
  // The old file names Ann and Bob, the new one Player and Computer, so the texts differ once it
  // is replaced.
  EXPECT_NE(read("game.pgx"), header() + "*\n");
}

TEST_F(GameFiles, DevicesAreNeitherReadNorWritten) {
  // On Linux /dev/full fails writes for lack of space and /dev/zero yields zero bytes without end,
  // so a loader that read it would never reach the end of the file.
  if (!fs::exists("/dev/full") || !fs::exists("/dev/zero")) GTEST_SKIP() << "no devices";
  fs::create_symlink("/dev/full", "full.pgx");
  fs::create_symlink("/dev/zero", "zero.pgx");
  testing::Session s("y\n");
  newGame(s.game);
  play(s.game, {"e2e4", "e7e5"});
  s.take();
  saveGame(s.game, 1, "full.pgx");
  EXPECT_EQ(s.take(), "Cannot open file 'full.pgx' for output.\n");
  s.game.board.setSideToMove(NoGame);
  loadGame(s.game, 1, "zero.pgx");
  EXPECT_EQ(s.take(), "Cannot open file 'zero.pgx' for input.\n");
}

// Damaged or foreign files end the load with a message and a new game; the
// reset runs "new", which asks nothing in protocol mode.
TEST_F(GameFiles, BadFilesFailWithAMessageAndANewGame) {
  const std::string longWord(1000, 'a');
  // content is a std::string because some cases hold zero bytes, at which a C string would end.
  // Only the token * completes a load: a move section that stops early or ends in 1-0 counts as
  // cut off, while a Result tag other than * marks the game as finished, even if its moves end in
  // *. Messages quote at most 399 characters of a word.
  const struct {
    std::string content;
    std::string output;
  } cases[] = {
      {"", "Game loading terminated prematurely. Resetting.\n"},
      {header(), "Game loading terminated prematurely. Resetting.\n"},
      {header() + "1. e4 e5", "Game loading terminated prematurely. Resetting.\n"},
      {header() + "1. e4 e5 1-0\n", "Game loading terminated prematurely. Resetting.\n"},
      {header("[SetUp \"0\"]\n", "1-0") + "1. e4 *\n",
       "You cannot load a finished game. Resetting.\n"},
      {header("[SetUp \"0\"]\n", "0-1") + "*\n", "You cannot load a finished game. Resetting.\n"},
      {header("[SetUp \"0\"]\n", "1/2-1/2") + "*\n",
       "You cannot load a finished game. Resetting.\n"},
      {header() + "1. e4 e4 *\n", "Load Error: Cannot interpret 'e4' as a move. Resetting.\n"},
      {header() + "1. e4 {good} e5 *\n",
       "Load Error: Cannot interpret '{good}' as a move. Resetting.\n"},
      {header() + "1. " + longWord + " *\n",
       "Load Error: Cannot interpret '" + longWord.substr(0, 399) + "' as a move. Resetting.\n"},
      {header("[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n"),
       "Set FAILED: Illegal number of kings. Resetting.\n"
       "Load Error: Cannot set start position. Resetting.\n"},
      {header("[SetUp \"1\"]\n"),  // the Result line stands where the FEN tag belongs
       "Set FAILED: Invalid FEN string! Resetting.\n"
       "Load Error: Cannot set start position. Resetting.\n"},
      {header("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1 " + std::string(600, ' ') +
              "\"]\n"),
       "Set FAILED: Invalid FEN string! Resetting.\n"
       "Load Error: Cannot set start position. Resetting.\n"},
      {header("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1" + std::string(5000, ' ') +
              "\n"),
       "Set FAILED: Invalid FEN string! Resetting.\n"
       "Load Error: Cannot set start position. Resetting.\n"},
      // Moves after the mate have no side to move them.
      {header() + "1. f3 e5 2. g4 Qh4# 3. a3 *\n",
       "0-1 {Black mates}\ncomputer mates\n"
       "Load Error: Cannot interpret 'a3' as a move. Resetting.\n"},
      // "..." lets black start only before the first move; it never gives a side two moves.
      {header() + "1. e4 e5 2. ... Nf6 *\n",
       "Load Error: Cannot interpret 'Nf6' as a move. Resetting.\n"},
      // Bytes of the file reach the terminal only in escaped form.
      {"\0\xff[White \"\0\"]\n\n\n\n\n\n\n\n\n\n\n\n\x01 \xfe *"s,
       "Load Error: Cannot interpret '\\x01' as a move. Resetting.\n"},
      {header() + "1. \x1b]0;owned\x07\x1b[2J\x9b *\n",
       "Load Error: Cannot interpret '\\x1b]0;owned\\x07\\x1b[2J\\x9b' as a move. Resetting.\n"},
      {header() + "1. e4 \0\0\\ *\n"s,
       "Load Error: Cannot interpret '\\x00\\x00\\' as a move. Resetting.\n"},
  };
  for (const auto& c : cases) {
    write("bad.pgx", c.content);
    testing::Session s;
    s.game.xboardMode = 1;
    loadGame(s.game, 1, "bad");
    EXPECT_EQ(s.take(), c.output) << c.content.substr(0, 300);
    // Moves already replayed are gone as well: in 1. e4 e4 the first e4 is played before the
    // second fails, yet the history ends up empty.
    EXPECT_EQ(s.game.board.toFen(), kStartFen);
    EXPECT_EQ(s.game.history.moves.count, 0);
    EXPECT_EQ(s.game.setUp, 0);
  }

  // At the console the reset asks the setup questions.
  write("bad.pgx", header() + "1. e4 e4 *\n");
  // Without xboardMode the reset reads answers from the input, so some are supplied. Only the
  // beginning of the output is compared, as the questions follow it.
  testing::Session console("p\nAnn\nc\n");
  loadGame(console.game, 1, "bad");
  EXPECT_TRUE(console.take().starts_with(
      "Load Error: Cannot interpret 'e4' as a move. Resetting.\nGame Setup\n"));
}

// Tag lines are taken by position; one that does not match keeps the new game's
// name or type, and the load goes on with the next line.
TEST_F(GameFiles, ForeignTagLinesKeepTheDefaults) {
  const std::string longName(150, 'n');
  // The first four fields stand where the name and type tags belong; the rest is what the players
  // must hold afterwards. A value follows the exact tag name, one blank and a quote, and runs to
  // the next quote or the line's end: Ann "the" Lee gives "Ann ". Names are cut to 99 characters.
  // An empty value changes nothing. As a type, program gives 0 and other text 1, so "x" turns
  // black from the default program into a human.
  const struct {
    std::string white, whiteType, black, blackType;
    std::string whiteName;
    int whiteHuman;
    std::string blackName;
    int blackHuman;
  } cases[] = {
      {"[White \"Ann\"]", "[WhiteType \"program\"]", "[Black \"Bob\"]", "[BlackType \"human\"]",
       "Ann", 0, "Bob", 1},
      {"junk", "junk", "junk", "junk", "Player", 1, "Computer", 0},
      {"", "", "", "", "Player", 1, "Computer", 0},
      {"[White \"\"]", "[WhiteType \"robot\"]", "[Black \"\"]", "[BlackType \"\"]", "Player", 1,
       "Computer", 0},
      {"[White \"Ann \"the\" Lee\"]", "[WhiteType \"program\"]", "[Black \"Bob", "[BlackType \"x",
       "Ann ", 0, "Bob", 1},
      {"[white \"Ann\"]", "[WhiteType\"program\"]", "[Black  \"Bob\"]", "BlackType \"human\"",
       "Player", 1, "Computer", 0},
      {"[White \"" + longName + "\"]", "[WhiteType \"program\"]", "[Black \"" + longName, "",
       std::string(99, 'n'), 0, std::string(99, 'n'), 0},
      // A line far longer than any tag is read whole, so the next tag keeps its place.
      {"[White \"Ann\"]" + std::string(5000, 'x'), "[WhiteType \"program\"]", "[Black \"Bob\"]",
       std::string(5000, '['), "Ann", 0, "Bob", 0},
  };
  for (const auto& c : cases) {
    // Four lines stand before the White tag. The blank one counts as a line, since the loader goes
    // by position and not by content.
    write("tags.pgx", "[Event \"x\"]\n\n[Date]\n[Round \"1\"]\n" + c.white + "\n" + c.whiteType +
                          "\n" + c.black + "\n" + c.blackType +
                          "\n[SetUp \"0\"]\n[Result \"*\"]\n\n" + "1. e4 e5 *\n");
    testing::Session s;
    loadGame(s.game, 1, "tags");
    EXPECT_EQ(s.take(), "Game Loaded. 1 full moves made.\n") << c.white;
    EXPECT_EQ(s.game.whitePlayer.name, c.whiteName) << c.white;
    EXPECT_EQ(s.game.whitePlayer.isHuman, c.whiteHuman) << c.whiteType;
    EXPECT_EQ(s.game.blackPlayer.name, c.blackName) << c.black;
    EXPECT_EQ(s.game.blackPlayer.isHuman, c.blackHuman) << c.blackType;
    EXPECT_EQ(s.game.history.moves.count, 2);
  }
}

// The SetUp value acts as a number: 00 and yes come to zero, which means the normal start, while
// -1 is not zero and makes the loader expect a FEN line next. In 1. ... e5 2. e4 black has
// finished one move and is to move again, hence the b and the final 1.
TEST_F(GameFiles, SetUpTagAndBlackFirstMarker) {
  const struct {
    std::string setUpLines;
    std::string moves;
    const char* output;
    const char* fenAfter;
  } cases[] = {
      {"[SetUp \"00\"]\n", "1. e4 *", "Game Loaded. 0 full moves made.\n",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 0"},
      {"[SetUp \"yes\"]\n", "1. e4 *", "Game Loaded. 0 full moves made.\n",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 0"},
      {"[SetUp \"-1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 30\"]\n", "30. O-O *",
       "Board set OK.\nGame Loaded. 30 full moves made.\n", "4k3/8/8/8/8/8/8/5RK1 b - - 1 30"},
      // From the start position "..." hands the first move to black.
      {"[SetUp \"0\"]\n", "1. ... e5 2. e4 *", "Game Loaded. 1 full moves made.\n",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
  };
  for (const auto& c : cases) {
    write("setup.pgx", header(c.setUpLines) + c.moves + "\n");
    testing::Session s;
    loadGame(s.game, 1, "setup");
    EXPECT_EQ(s.take(), c.output) << c.setUpLines;
    EXPECT_EQ(s.game.board.toFen(), c.fenAfter) << c.setUpLines;
  }
}

// The record holds 510 moves; a longer game is refused, not cut short.
TEST_F(GameFiles, GameLongerThanTheRecordIsRefused) {
  const char* texts[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::string moves;
  for (int i = 0; i < MaxMoves; ++i) moves += std::string(texts[i % 4]) + " ";
  write("full.pgx", header() + moves + "*\n");
  // 510 % 4 is 2, so the extra word is Ng1, the legal next move; the file is refused for its
  // length alone.
  write("over.pgx", header() + moves + texts[MaxMoves % 4] + " *\n");

  testing::Session full;
  loadGame(full.game, 1, "full");
  EXPECT_EQ(full.take(), "Game Loaded. 255 full moves made.\n");
  EXPECT_EQ(full.game.history.moves.count, MaxMoves);

  testing::Session over;
  over.game.xboardMode = 1;
  loadGame(over.game, 1, "over");
  EXPECT_EQ(over.take(),
            "Load Error: The game is longer than the 510 moves a game can hold. Resetting.\n");
  EXPECT_EQ(over.game.history.moves.count, 0);
}

}  // namespace
}  // namespace corvane
