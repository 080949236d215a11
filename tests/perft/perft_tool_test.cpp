#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
  std::string out;
  int status;
};

// The arguments go to the shell as they are, so a FEN with blanks needs its own quotes. Error
// output is joined to the normal output so that refusals can be checked for a message.
ToolRun runTool(const std::string& args) {
  const std::string command = std::string(CORVANE_PERFT_TOOL) + " " + args + " 2>&1";
  ToolRun run{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.out += buffer;
  const int raw = pclose(pipe);
  // A program ended by a signal has no exit status and gives -1, as a failed popen does.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The same text whether the last ply is counted in bulk or made and unmade.
TEST(PerftTool, DivideListsRootMovesThenTotals) {
  for (const char* mode : {"", " --make-unmake"}) {
    const ToolRun run = runTool(std::string("'4k3/1P6/8/8/8/8/8/4K3 w - -' 2 --divide") + mode);
    EXPECT_EQ(run.status, 0) << mode;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    // Time and speed vary, so just their labels are checked below.
    EXPECT_EQ(run.out.rfind("b7b8q: 3\nb7b8n: 4\nb7b8b: 5\nb7b8r: 3\ne1d1: 5\n", 0), 0u)
        << mode << "\n"
        << run.out;
    EXPECT_NE(run.out.find("\nnodes 40\ntime "), std::string::npos) << mode << "\n" << run.out;
    EXPECT_NE(run.out.find(" ms\nnps "), std::string::npos) << mode << "\n" << run.out;
  }
}

TEST(PerftTool, RefusesBadArguments) {
  for (const char* args :
       {"'8/8/8/8/8/8/8/8 w - -' 1", "D", "D x", "D 3 --other", "D 3 --divide --divide",
        "D 3 --make-unmake --make-unmake", "D 3 --divide --make-unmake x"}) {
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_FALSE(run.out.empty()) << args;
  }
  EXPECT_EQ(runTool("D 3").out.rfind("nodes 8902\n", 0), 0u);
  // The flags stand in the opposite order to the first test, as either order must work.
  const std::string divided = runTool("D 3 --make-unmake --divide").out;
  EXPECT_EQ(divided.rfind("a2a4: 420\n", 0), 0u) << divided;
  EXPECT_NE(divided.find("\nnodes 8902\n"), std::string::npos) << divided;
}

// Chess960 is counted by the full position, with the flag or when the castling
// field gives rights only Chess960 has; castling is written king takes rook.
TEST(PerftTool, CountsChess960PositionsWithTheirCastling) {
  const char* fen = "'1r2k1r1/8/8/8/8/8/8/RR2K2R w KBkq - 5 20'";
  for (const char* flag : {"", " --chess960"}) {
    const ToolRun run = runTool(std::string(fen) + " 2 --divide" + flag);
    EXPECT_EQ(run.status, 0) << flag;
    // Queenside with the inner rook; kingside the rook on g8 guards g1.
    EXPECT_NE(run.out.find("\ne1b1: 23\n"), std::string::npos) << flag << "\n" << run.out;
    EXPECT_EQ(run.out.find("\ne1h1: "), std::string::npos) << flag << "\n" << run.out;
    EXPECT_NE(run.out.find("\nnodes 726\n"), std::string::npos) << flag << "\n" << run.out;
  }
  EXPECT_EQ(runTool("'bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9' 3")
                .out.rfind("nodes 12189\n", 0),
            0u);
  // Standard chess read with the flag counts as the game's board does.
  EXPECT_EQ(runTool("D 4 --chess960").out.rfind("nodes 197281\n", 0), 0u);
  for (const char* args :
       {"'1r2k1r1/8/8/8/8/8/8/RR2K2R w KBkq - 5 20' 2 --make-unmake",
        "'4k3/8/8/8/8/8/8/4K3 w K - 0 1' 1 --chess960", "D 1 --chess960 --chess960"}) {
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_FALSE(run.out.empty()) << args;
  }
}

}  // namespace
