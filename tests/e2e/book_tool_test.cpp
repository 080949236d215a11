// corvane-book as a process: its arguments, its reports on bad games, its safe
// write, and books from real data that the program then plays from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/book/book.h"
#include "engine/book/polyglot.h"
#include "notation/coordinate.h"
#include "support/moves.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

// Both files come from system packages, and the tests that need them skip when they are absent.
constexpr const char* EcoPgn = "/usr/share/pgn-extract/eco.pgn";
constexpr const char* GnuChessBook = "/usr/share/games/gnuchess/book.bin";
// Compared byte for byte: after the reason when arguments are refused, and as the opening of the
// help text.
const std::string Usage =
    "usage: corvane-book [--plies N] [--min-games K] [--side white|black|both] [--by-score] "
    "[--quiet] INPUT... -o FILE\n";

// A status of -1 means the tool did not exit normally, for instance because a signal ended it; 127
// means the child could not open its files or start the tool.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Tool and console program both run in the test's own temporary directory. That is how a book
// written as corvane.bk by tool() is found by the program that session() starts, with no command
// to load it.
class BookTool : public testing::InTempDirectory {
 protected:
  // Runs the tool in the test's directory, with input on its standard input.
  ToolRun tool(const std::vector<std::string>& args, const std::string& input = "") {
    // Files stand in for pipes, so the parent can simply wait for the child and read afterwards;
    // with pipes, a child with much to say could block until somebody drained them.
    write(".stdin", input);
    // Everything the child needs is made before the fork: it may only call
    // async-signal-safe functions until exec.
    std::vector<char*> argv{const_cast<char*>(CORVANE_BOOK_TOOL)};
    // execv wants non-const pointers, hence the cast. The pointers refer to the strings in args,
    // which outlive the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(".stdin", O_RDONLY);
      const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // _exit skips the exit handlers and the stdio buffers copied from the test process, which
      // would otherwise be flushed a second time by the child.
      if (in < 0 || out < 0 || err < 0) _exit(127);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      execv(CORVANE_BOOK_TOOL, argv.data());
      // Reached only when execv fails, since on success it does not return.
      _exit(127);
    }
    ToolRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read(".stdout");
    run.err = read(".stderr");
    // The capture files go away after every run, so a test that lists the directory sees only its
    // own files and the tool's.
    for (const char* name : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(name);
    return run;
  }

  // The console session's output, started in the test's directory.
  static std::string session(const std::string& input) {
    testing::Child child(CORVANE_PROGRAM, std::filesystem::current_path().string());
    child.send(input);
    // The end of input finishes a script that has no "quit", such as the protocol one below;
    // readToEnd relies on the program stopping.
    child.closeInput();
    child.readToEnd();
    child.wait();
    return child.output();
  }
};

TEST_F(BookTool, RefusesBadArgumentsWithTheUsageLine) {
  struct Case {
    std::vector<std::string> args;
    const char* why;
  };
  // The forms "--plies 3" and "--plies=4" count as the same option, so mixing them is still a
  // repeat.
  const Case cases[] = {
      {{}, "no input named"},
      {{"games.pgn"}, "no output named (-o FILE)"},
      {{"-o", "out.bk"}, "no input named"},
      {{"games.pgn", "-o"}, "-o needs a value"},
      {{"games.pgn", "-o", "a.bk", "-o", "b.bk"}, "-o given twice"},
      {{"--plies", "3", "--plies=4", "games.pgn", "-o", "out.bk"}, "--plies given twice"},
      {{"--min-games=2", "--min-games", "2", "games.pgn", "-o", "out.bk"},
       "--min-games given twice"},
      {{"--side", "white", "--side", "black", "games.pgn", "-o", "out.bk"}, "--side given twice"},
      {{"--by-score", "games.pgn", "--by-score", "-o", "out.bk"}, "--by-score given twice"},
      {{"--quiet", "--quiet", "games.pgn", "-o", "out.bk"}, "--quiet given twice"},
      {{"--plies", "0", "games.pgn", "-o", "out.bk"}, "--plies takes a number from 1 to 500"},
      {{"--plies=501", "games.pgn", "-o", "out.bk"}, "--plies takes a number from 1 to 500"},
      {{"--min-games", "x", "games.pgn", "-o", "out.bk"},
       "--min-games takes a number from 1 to 1000000000"},
      {{"--side", "up", "games.pgn", "-o", "out.bk"}, "--side takes white, black or both"},
      {{"--frob", "games.pgn", "-o", "out.bk"}, "unknown option --frob"},
  };
  // games.pgn is never created in this test. Status 2 with the usage line, rather than the status
  // 1 of an input that cannot be opened, shows that the arguments are judged first.
  for (const Case& c : cases) {
    const ToolRun run = tool(c.args);
    EXPECT_EQ(run.status, 2) << c.why;
    EXPECT_EQ(run.err, std::string("corvane-book: ") + c.why + "\n" + Usage);
    EXPECT_EQ(run.out, "");
  }
  const ToolRun help = tool({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test; the help may go
  // on after the usage line.
  EXPECT_EQ(help.out.rfind(Usage, 0), 0u) << help.out;
  // Help wins even over a complete set of arguments, and the check at the end shows that no book
  // was written.
  const ToolRun shortHelp = tool({"-h", "games.pgn", "-o", "out.bk"});
  EXPECT_EQ(shortHelp.status, 0);
  EXPECT_EQ(shortHelp.out, help.out);
  EXPECT_FALSE(std::filesystem::exists("out.bk"));
}

TEST_F(BookTool, AnInputWithNoUsablePositionWritesNoBook) {
  write("out.bk", "old");
  write("good.pgn", "1. e4 *\n");
  std::string noise;
  // A fixed sequence (0, 138, 25, ...) keeps the noise the same on every run. The 4096 bytes make
  // 256 whole Polyglot entries of 16 bytes, so the input is not turned down for a broken length.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>(i * 7919 % 251);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  // An empty PGN holds no game at all, while loose text or a lone result gets the other message:
  // something was read, but no move could be played.
  const Case cases[] = {
      {"empty.bin", "", "no legal move of the initial position in it"},
      {"noise.bin", noise, "no legal move of the initial position in it"},
      {"empty.pgn", "", "no game in it"},
      {"text.pgn", "just a note, no tags, no moves\n", "no game with a playable move"},
      {"moveless.pgn", "[Event \"x\"]\n\n*\n", "no game with a playable move"},
  };
  for (const Case& c : cases) {
    write(c.name, c.bytes);
    // Beside a good input as well: the run stops rather than leave one out.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--quiet", c.name, "-o", "out.bk"},
          std::vector<std::string>{"--quiet", "good.pgn", c.name, "-o", "out.bk"}}) {
      const ToolRun run = tool(args);
      EXPECT_EQ(run.status, 1) << c.name;
      // --quiet does not silence the reason for a failure, and the input named is the unusable one
      // even when good.pgn comes before it.
      EXPECT_EQ(run.err, std::string("corvane-book: ") + c.name + ": no usable position (" + c.why +
                             "); no book written\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(read("out.bk"), "old");
    }
  }
  // Standard input goes by the name "-" in the messages too.
  const ToolRun fromStdin = tool({"--quiet", "-", "-o", "out.bk"}, "");
  EXPECT_EQ(fromStdin.status, 1);
  EXPECT_EQ(fromStdin.err,
            "corvane-book: -: no usable position (no game in it); no book written\n");
}

TEST_F(BookTool, SkipsBadGamesFromTheBadMoveAndSaysWhich) {
  write("games.pgn",
        "[Event \"good\"]\n\n1. e4 e5 2. Nf3 1-0\n\n"
        "[Event \"illegal\"]\n\n1. d4 d5 2. Qxd5 Qxd5 *\n\n"
        "[Event \"unreadable\"]\n\n1. e4 e5 2. Xy9 *\n\n"
        "[Event \"set-up\"]\n[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n\n"
        "[Event \"other rules\"]\n[Variant \"Chess960\"]\n\n1. e4 *\n");
  const ToolRun run = tool({"games.pgn", "-o", "out.bk"});
  // Bad games alone do not fail the run as long as some position remains to be written.
  EXPECT_EQ(run.status, 0);
  // Plies count from 1 over both sides: in game 2, d4 is ply 1, d5 ply 2 and the blocked queen's
  // capture ply 3. The moves before it still count, which is why d4 d5 adds a position to the
  // book.
  EXPECT_EQ(
      run.err,
      "corvane-book: games.pgn: game 2, ply 3: illegal move \"Qxd5\"; rest of game skipped\n"
      "corvane-book: games.pgn: game 3, ply 3: unreadable move \"Xy9\"; rest of game skipped\n"
      "corvane-book: games.pgn: game 4: unusable FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"; game "
      "skipped\n"
      "corvane-book: games.pgn: game 5: variant \"Chess960\" is not chess; game skipped\n");
  // The start position, after 1. e4, after 1. e4 e5 and after 1. d4; 1. d4 d5 stopped short.
  EXPECT_EQ(run.out, "corvane-book: 5 games read, 4 skipped, 4 positions written to out.bk\n");
  const std::string book = read("out.bk");
  // The book is 4 bytes and then 135 for each position, here 4 + 540 = 544.
  EXPECT_EQ(book.size(), 4u + 4 * 135);

  // A move's bytes from the file reach the terminal only in a visible form.
  write("hostile.pgn", "1. e4 Q\x1b\x07\x01 *\n");
  EXPECT_EQ(
      tool({"hostile.pgn", "-o", "hostile.bk"}).err,
      "corvane-book: hostile.pgn: game 1, ply 2: unreadable move \"Q\\x1b\\x07\\x01\"; rest of "
      "game skipped\n");

  // Quiet: nothing said, and the same bytes again, from standard input as well.
  const ToolRun quiet = tool({"--quiet", "-", "-o", "again.bk"}, read("games.pgn"));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
  EXPECT_EQ(read("again.bk"), book);
}

TEST_F(BookTool, KeepsTheOldBookWhenItCannotFinish) {
  write("out.bk", "old");
  const ToolRun missing = tool({"missing.pgn", "-o", "out.bk"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "corvane-book: cannot open missing.pgn: No such file or directory\n");
  EXPECT_EQ(read("out.bk"), "old");

  write("games.pgn", "1. e4 *\n");
  const ToolRun nowhere = tool({"games.pgn", "-o", "no/such/dir/out.bk"});
  EXPECT_EQ(nowhere.status, 1);
  // Only the beginning is compared, because the rest is the reason the write failed.
  EXPECT_EQ(nowhere.err.rfind("corvane-book: cannot write no/such/dir/out.bk: ", 0), 0u)
      << nowhere.err;

  // The output named as an input (by another name too) is refused before anything is read.
  std::filesystem::create_symlink("games.pgn", "same.pgn");
  // The two names differ but lead to one file, so comparing the arguments as text would miss the
  // clash and the book would overwrite the games.
  const ToolRun over = tool({"same.pgn", "-o", "games.pgn"});
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.err, "corvane-book: the output games.pgn is also an input\n" + Usage);
  EXPECT_EQ(read("games.pgn"), "1. e4 *\n");
  // This link and the other extra files below are removed once checked, because the test ends by
  // comparing the whole directory listing.
  std::filesystem::remove("same.pgn");

  // A FIFO (as a device) by the book's name stays what it is.
  ASSERT_EQ(mkfifo("fifo.bk", 0600), 0);
  const ToolRun fifo = tool({"games.pgn", "-o", "fifo.bk"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.err, "corvane-book: cannot write fifo.bk: not a regular file\n");
  // Renaming a finished file over the FIFO would have turned it into a regular file.
  EXPECT_EQ(std::filesystem::status("fifo.bk").type(), std::filesystem::file_type::fifo);
  std::filesystem::remove("fifo.bk");

  // A name as long as a file name may be.
  const std::string longName(255, 'b');
  EXPECT_EQ(tool({"games.pgn", "-o", longName}).status, 0);
  // The single game 1. e4 gives one position, the initial one. The position after e4 has no move
  // played from it and is not stored, so the size is 139.
  EXPECT_EQ(read(longName).size(), 4u + 135);
  std::filesystem::remove(longName);

  // Through a symbolic link the linked book is replaced and the link kept.
  std::filesystem::create_directory("shared");
  std::filesystem::create_symlink("shared/linked.bk", "link.bk");
  write("shared/linked.bk", "old");
  EXPECT_EQ(tool({"games.pgn", "-o", "link.bk"}).status, 0);
  // A rename onto link.bk itself would replace the link and leave the shared book old.
  EXPECT_TRUE(std::filesystem::is_symlink("link.bk"));
  EXPECT_EQ(read("shared/linked.bk").size(), 4u + 135);
  std::filesystem::remove_all("shared");
  std::filesystem::remove("link.bk");

  // A finished run replaces the book and leaves no temporary file behind.
  EXPECT_EQ(tool({"games.pgn", "-o", "out.bk"}).status, 0);
  EXPECT_EQ(read("out.bk").size(), 4u + 135);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"games.pgn", "out.bk"}));
}

// The book's move after the coordinate moves, as the program finds it.
std::string bookReply(const OpeningBook& book, const std::vector<std::string>& moves) {
  // Replays the moves from the initial position and asks for the side then to move. The tests
  // compare this with another process's choice, so they need lookup to pick the same move each
  // time for a given position.
  const Board board = testing::afterMoves(moves);
  const Move m = book.lookup(board, board.sideToMove);
  return m ? coordinateText(m) : "(none)";
}

TEST_F(BookTool, ABookFromEcoLinesAnswersAtTheConsoleAndOverTheProtocol) {
  if (!std::filesystem::exists(EcoPgn)) GTEST_SKIP() << "needs pgn-extract";
  const ToolRun run = tool({EcoPgn, "-o", "corvane.bk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The count belongs to the installed file and must be exact; the number of positions after it is
  // left open.
  EXPECT_EQ(run.out.rfind("corvane-book: 2014 games read, 0 skipped, ", 0), 0u) << run.out;
  OpeningBook book;
  // The test loads the very file the program will find, so the expected replies come from the book
  // and are not written into the test.
  ASSERT_TRUE(book.load("corvane.bk"));
  const std::string reply = bookReply(book, {"e2e4"});
  ASSERT_NE(reply, "(none)");

  // A person plays 1. e4; the computer answers from the book.
  const std::string console = session("new\np\nAnn\nc\ne2e4\nquit\n");
  EXPECT_NE(console.find("Time used: 0 s; BOOKMOVE; \nComputer moves: " + reply + "\n"),
            std::string::npos)
      << console;

  // The computer plays itself: six plies along the book's own line.
  const std::string selfPlay = session("new\nc\nc\ngo\n\n\n\n\n\n\nn\nquit\n");
  std::vector<std::string> line;
  for (std::size_t at = selfPlay.find("BOOKMOVE; \nComputer moves: "); at != std::string::npos;
       at = selfPlay.find("BOOKMOVE; \nComputer moves: ", at + 1)) {
    // The searched text is 27 characters long, so the move starts at at + 27. Four characters are
    // enough, as no promotion occurs this early.
    const std::string move = selfPlay.substr(at + 27, 4);
    // The lookup comes before the push, so line still holds only the moves that led to the
    // position this move was played from.
    EXPECT_EQ(move, bookReply(book, line)) << line.size();
    line.push_back(move);
  }
  EXPECT_GE(line.size(), 6u) << selfPlay;

  // The same book behind the protocol.
  const std::string protocol = session("xboard\nnew\ne2e4\n");
  // The prompt ends in "] " with no newline, so the computer's move follows on the same line.
  EXPECT_NE(protocol.find("] move " + reply + "\n"), std::string::npos) << protocol;
}

TEST_F(BookTool, ABookFromAPolyglotBookOpensWithItsHighestWeightMove) {
  if (!std::filesystem::exists(GnuChessBook)) GTEST_SKIP() << "needs gnuchess-book";
  // The highest weight among the book's entries for the start position.
  std::ifstream in(GnuChessBook, std::ios::binary);
  // Inside this test the name read now means the parsed book and hides the fixture's read() for
  // files.
  const PolyglotRead read = readPolyglotBook(in);
  std::uint16_t best = 0;
  std::uint16_t bestWeight = 0;
  for (const PolyglotEntry& e : read.entries) {
    // The strict comparison keeps the first of several entries with equal weight, and starting
    // from 0 leaves out entries of weight 0. The assertion below fails if nothing was found.
    if (e.key == 0x463b96181691fc9cull && e.weight > bestWeight) {
      best = e.move;
      bestWeight = e.weight;
    }
  }
  ASSERT_GT(bestWeight, 0);
  // A Polyglot move packs three bits each for target file, target rank, source file and source
  // rank, from the lowest bit up. For e2e4 that is 4 + 3 * 8 + 4 * 64 + 1 * 512 = 796, and taking
  // 796 apart gives e, 2, e, 4. Promotion bits are ignored, as no first move promotes.
  const std::string expected = {
      static_cast<char>('a' + ((best >> 6) & 7)), static_cast<char>('1' + ((best >> 9) & 7)),
      static_cast<char>('a' + (best & 7)), static_cast<char>('1' + ((best >> 3) & 7))};

  const ToolRun run = tool({GnuChessBook, "-o", "corvane.bk"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Entries of a Polyglot book are not games, so both game counts stay 0 though positions are
  // written.
  EXPECT_EQ(run.out.rfind("corvane-book: 0 games read, 0 skipped, ", 0), 0u) << run.out;
  const std::string console = session("new\nc\np\nBob\ngo\nquit\n");
  EXPECT_NE(console.find("Time used: 0 s; BOOKMOVE; \nComputer moves: " + expected + "\n"),
            std::string::npos)
      << console;
}

}  // namespace
}  // namespace corvane
