/*
 * Runs the perft tool as a child process through the shell and checks its exit status and its
 * text, with error output folded into the same string.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
  std::string out;
  int status;
};

ToolRun runTool(const std::string& args) {
  const std::string command = std::string(CORVANE_PERFT_TOOL) + " " + args + " 2>&1";
  ToolRun run{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.out += buffer;
  const int raw = pclose(pipe);
  // A child ended by a signal has no exit code, so it reports -1 like a pipe that never opened,
  // and neither can match an expected 0 or 2.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(PerftTool, DivideListsRootMovesThenTotals) {
  const ToolRun run = runTool("'4k3/1P6/8/8/8/8/8/4K3 w - -' 1 --divide");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("b7b8q: 1\nb7b8n: 1\nb7b8b: 1\nb7b8r: 1\ne1d1: 1\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nnodes 9\ntime "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" ms\nnps "), std::string::npos) << run.out;
}

TEST(PerftTool, RefusesBadArguments) {
  for (const char* args : {"'8/8/8/8/8/8/8/8 w - -' 1", "D", "D x", "D 3 --other"}) {
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_FALSE(run.out.empty()) << args;
  }
  // A search from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(runTool("D 3").out.rfind("nodes 8902\n", 0), 0u);
}

}  // namespace
