// The built program as a process: exit status, flushing, piped input, signals
// and the protocol handshake.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "console/xboard.h"
#include "support/process.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::Child;
using testing::kLoopStart;
using testing::TempDir;

// Each test starts the built program in a temporary directory, writes commands down its input pipe
// and compares what comes back with this banner, kLoopStart and the expected replies. Where a
// later step depends on the program's state, the test first waits for a prompt or reply with
// readUntil, since a signal or command sent too early would meet a different mode. Files the
// program looks for at startup are created before the Child. An ordinary end gives status 1,
// whether it comes from quit or from the end of input.
const std::string kBanner = "\nOrrinvale 1.1 QT\n\n";

struct RunCase {
  const char* name;
  std::string input;
  std::string output;  // after the banner and the loop's start lines
};

TEST(Program, PipedSessionsEndWithStatusOne) {
  // Piped input is not echoed, so a reply follows its prompt on the same line. In the last case
  // the input ends at White's name: the questions about Black are never printed, and the loop
  // shows one more prompt before it says goodbye.
  const RunCase cases[] = {
      {"quit", "quit\n", "No Game ] Goodbye.\n"},
      {"input ends without quit", "about\n",
       "No Game ] \n Corvane 1.1, a console chess program.\n"
       " Known bugs:\n  * Mediocre WinBoard support.\n"
       "  * Can only handle one position in a FEN file.\n"
       "  * Incomplete PGN savegame support.\n\n"
       "No Game ] Goodbye.\n"},
      {"no input at all", "", "No Game ] Goodbye.\n"},
      {"protocol mode quits silently", "xboard\nquit\n", "No Game ] "},
      {"input ends in the setup questions", "new\np\n",
       "No Game ] Game Setup\nWhat Type is White <c[omputer]/p[layer]>: What is the player's name: "
       "White ] Goodbye.\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Child child(CORVANE_PROGRAM, dir.path);
    child.send(c.input);
    // The cases without quit end only because the pipe closes; with it open the program would go
    // on waiting for a line.
    child.closeInput();
    // Draining the output before wait() keeps the child from blocking on a full pipe.
    child.readToEnd();
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(child.output(), kBanner + kLoopStart + c.output);
  }
}

TEST(Program, PromptIsVisibleBeforeTheInputEnds) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path);
  // The input is still open and the prompt has no newline, so it arrives only if the program
  // flushes before it reads.
  ASSERT_TRUE(child.readUntil("No Game ] ")) << child.output();
  child.send("new\n");
  ASSERT_TRUE(child.readUntil("What Type is White <c[omputer]/p[layer]>: ")) << child.output();
  child.send("p\n");
  ASSERT_TRUE(child.readUntil("What is the player's name: ")) << child.output();
  // These lines give White's name, Black's type and name, then a move; the Black prompt shows that
  // the move was played.
  child.send("Ann\np\nBob\ne2e4\n");
  ASSERT_TRUE(child.readUntil("Black ] ")) << child.output();
  child.send("quit\n");
  ASSERT_TRUE(child.readUntil("Goodbye.\n"));
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(Program, ProtocolHandshakeAndInterrupts) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path);
  child.send("xboard\nprotover 2\n");
  // The signal must wait for this line, because before protocol mode is on an interrupt would kill
  // the program.
  ASSERT_TRUE(child.readUntil("\n" + kFeatureLine + "\n")) << child.output();
  // The interface interrupts its engine before each of the opponent's moves.
  child.signal(SIGINT);
  child.send("ping 1\n");
  ASSERT_TRUE(child.readUntil("pong 1\n")) << child.output();
  child.signal(SIGINT);
  child.send("new\nforce\ne2e4\nping 2\nquit\n");
  child.readToEnd();
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The exact transcript also shows that after force the move e2e4 draws no reply from the
  // computer.
  EXPECT_EQ(child.output(),
            kBanner + kLoopStart + "No Game ] \n" + kFeatureLine + "\npong 1\npong 2\n");
}

TEST(Program, ProtocolGameGetsTheComputersReply) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path);
  child.send("xboard\nnew\nsd 1\nbook off\ne2e4\n");
  ASSERT_TRUE(child.readUntil("\nmove ")) << child.output();
  child.send("quit\n");
  // The wait above may return in the middle of the move line; reading to the end completes it.
  child.readToEnd();
  const std::string out = child.output();
  const std::size_t move = out.find("\nmove ");
  ASSERT_NE(move, std::string::npos);
  EXPECT_EQ(out.substr(0, move + 1), kBanner + kLoopStart +
                                         "No Game ] Depth changed to: 1\n"
                                         "The AI is now NOT using the openingbook.\n");
  // "move " and two square names, and nothing after the reply.
  EXPECT_EQ(out.size(), move + 1 + std::string("move e7e5\n").size()) << out;
}

TEST(Program, InterruptEndsAConsoleSession) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path);
  // Waiting for the prompt makes sure the signal reaches the running loop and not a program still
  // starting.
  ASSERT_TRUE(child.readUntil("No Game ] "));
  child.signal(SIGINT);
  const int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(Program, LoadsTheBookFromTheWorkingDirectory) {
  TempDir dir;
  {
    // One entry: the 128-byte board image, side, castling, en passant and a move word.
    std::ofstream book(dir.path + "/corvane.bk", std::ios::binary);
    const std::int32_t count = 1;
    book.write(reinterpret_cast<const char*>(&count), sizeof count);
    // 128 board bytes, one each for side, castling and en passant, and 4 for the move word make
    // 135.
    const std::string entry(135, '\0');
    book.write(entry.data(), static_cast<std::streamsize>(entry.size()));
  }
  // The block above has closed the stream, so the book is complete on disk before the program
  // starts.
  Child child(CORVANE_PROGRAM, dir.path);
  child.send("book\nquit\n");
  child.closeInput();
  child.readToEnd();
  child.wait();
  EXPECT_NE(child.output().find("The AI is using the openingbook.\nBook Report\n-----------\n"
                                "Number of Positions (Both colors): 1\n"),
            std::string::npos)
      << child.output();
}

// A FIFO where a file is expected would block an open for good (and protocol
// mode ignores the interrupt): it is refused like a missing file.
TEST(Program, FifosNeverHang) {
  TempDir dir;
  // The program adds the extensions itself: "loadgame f" opens f.pgx and "loadpos p" opens p.fen.
  for (const char* name : {"/corvane.bk", "/f.pgx", "/p.fen"}) {
    ASSERT_EQ(mkfifo((dir.path + name).c_str(), 0600), 0) << name;
  }
  Child child(CORVANE_PROGRAM, dir.path);
  child.send("xboard\nloadgame f\nnew\nsavegame f\nloadpos p\nsavepos p\nping 1\nquit\n");
  // A blocked open would show here as a failed wait for the pong.
  ASSERT_TRUE(child.readUntil("pong 1\n")) << child.output();
  EXPECT_EQ(child.output(), kBanner + kLoopStart +
                                "No Game ] Cannot open file 'f.pgx' for input.\n"
                                "Cannot open file 'f.pgx' for output.\n"
                                "Cannot open file 'p.fen' for input.\n"
                                "Cannot open file 'p.fen' for output.\n"
                                "pong 1\n");
  child.wait();
}

}  // namespace
}  // namespace corvane
