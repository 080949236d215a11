// Arguments of the built program and tools: --help and --version answer and
// exit 0, bad tool arguments give the usage line and 2, the program's --search
// takes full or classic (else 2), and it refuses every other argument (2).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/process.h"

namespace corvane {
namespace {

// Runs the built executables through the shell and compares exit status and exact output text with
// tables of expected cases. run() builds one command line and hands it to capture() twice, once
// for each stream, so a case has to behave the same when repeated in the same directory. The bench
// test starts two children directly instead, because their runs have to overlap. A status of -1
// stands for a command that never started or did not exit normally, and no case expects it.
struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Collects the command's standard output until end of file, then reaps it. If popen fails, *status
// keeps the value the caller gave it, which for ProgramRun is -1.
std::string capture(const std::string& command, int* status) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  // pclose returns a wait status, not the exit code: on Linux an exit code of 2 arrives as 512, so
  // it has to go through WEXITSTATUS.
  const int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return text;
}

// Runs the program in an empty directory with no input; the two streams apart.
ProgramRun run(const std::string& program, const std::string& args) {
  testing::TempDir dir;
  // args stays unquoted so that the shell splits it: "--search full" becomes two arguments, and a
  // pair of single quotes becomes one empty argument. The two paths are quoted and must not hold a
  // single quote themselves.
  const std::string command = "cd '" + dir.path + "' && '" + program + "' " + args + " </dev/null";
  ProgramRun r;
  int ignored = 0;
  r.out = capture(command + " 2>/dev/null", &r.status);
  // Redirections apply from left to right: standard error is sent to the pipe first, and only then
  // is standard output discarded. In the other order both would be lost. The status of this second
  // run is ignored.
  r.err = capture(command + " 2>&1 >/dev/null", &ignored);
  return r;
}

// compare() looks at no more than prefix.size() characters, and a text shorter than the prefix
// simply compares unequal.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

const char* const kProgramUsage =
    "Usage: corvane [--search full|classic] [--help | --version]\n"
    "       corvane bench [DEPTH]\n";

TEST(CommandLine, HelpAndVersionAnswerAndExitZero) {
  struct Case {
    const char* program;
    const char* args;
    const char* start;  // of standard output
  };
  const Case cases[] = {
      {CORVANE_PROGRAM, "--help", kProgramUsage},
      {CORVANE_PROGRAM, "-h", kProgramUsage},
      {CORVANE_PROGRAM, "--search full --help", kProgramUsage},
      {CORVANE_PERFT_TOOL, "--help",
       "usage: corvane-perft \"FEN\" DEPTH [--divide] [--make-unmake] [--chess960]\n"},
      {CORVANE_PERFT_TOOL, "-h",
       "usage: corvane-perft \"FEN\" DEPTH [--divide] [--make-unmake] [--chess960]\n"},
      {CORVANE_BENCH_TOOL, "--help",
       "usage: corvane-bench [DEPTH [FILE]] | --full [DEPTH [THREADS]]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const ProgramRun r = run(c.program, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(startsWith(r.out, c.start)) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const ProgramRun version = run(CORVANE_PROGRAM, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Corvane 1.1\n");
}

TEST(CommandLine, ProgramStartsBareAndRefusesAnyOtherArgument) {
  // With no input the session prints its banner, meets end of file at the prompt and says goodbye.
  // That ordinary end has status 1, which keeps it apart from the 2 of refused arguments.
  const ProgramRun bare = run(CORVANE_PROGRAM, "");
  EXPECT_EQ(bare.status, 1);
  EXPECT_TRUE(startsWith(bare.out, "\nOrrinvale 1.1 QT\n\n")) << bare.out;
  EXPECT_NE(bare.out.find("No Game ] Goodbye.\n"), std::string::npos) << bare.out;
  EXPECT_EQ(bare.err, "");

  struct Case {
    const char* args;
    const char* err;  // first line of standard error
  };
  // An unknown argument is reported even beside a valid --help or --search, before or after it.
  // Two requests for information, even the same one twice, are too many.
  const Case cases[] = {
      {"--bogus", "corvane: unknown argument '--bogus'\n"},
      {"extra", "corvane: unknown argument 'extra'\n"},
      {"xboard", "corvane: unknown argument 'xboard'\n"},
      {"--Help", "corvane: unknown argument '--Help'\n"},
      {"-v", "corvane: unknown argument '-v'\n"},
      {"''", "corvane: unknown argument ''\n"},
      {"--help extra", "corvane: unknown argument 'extra'\n"},
      {"--search full extra", "corvane: unknown argument 'extra'\n"},
      {"extra --search=full", "corvane: unknown argument 'extra'\n"},
      {"--help --version", "corvane: too many arguments\n"},
      {"--version --version", "corvane: too many arguments\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = run(CORVANE_PROGRAM, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The whole stream is compared, so nothing may come before the error line or after the hint.
    EXPECT_EQ(r.err, std::string(c.err) + kProgramUsage + "Try 'corvane --help'.\n");
  }
}

// The bench's last line is the form testing frameworks read, its total the
// same in two copies run at once (each has its own table and one thread), and
// it exits 0; a bad depth gets 2.
TEST(CommandLine, BenchEndsWithNodesAndNpsTheSameInTwoCopiesAtOnce) {
  testing::TempDir dir;
  testing::Child first(CORVANE_PROGRAM, dir.path, {"bench", "9"});
  // Started before the first child is read, so that both copies search at the same time.
  testing::Child second(CORVANE_PROGRAM, dir.path, {"bench", "9"});
  first.readToEnd(60000);
  second.readToEnd(60000);
  const int firstStatus = first.wait(), secondStatus = second.wait();
  ASSERT_TRUE(WIFEXITED(firstStatus) && WIFEXITED(secondStatus));
  EXPECT_EQ(WEXITSTATUS(firstStatus), 0);
  EXPECT_EQ(WEXITSTATUS(secondStatus), 0);
  // Drops trailing newlines, then takes what follows the previous one. For "ab\ncd\n" end is 4 and
  // the newline before it is at 2, giving substr(3, 2), "cd". If there is only one line, rfind
  // gives npos, which wraps to start 0 and length end + 1.
  const auto lastLine = [](const std::string& out) {
    const std::size_t end = out.find_last_not_of('\n');
    return out.substr(out.rfind('\n', end) + 1, end - out.rfind('\n', end));
  };
  const std::string line = lastLine(first.output());
  long long nodes = 0, nps = 0;
  char tail = 0;
  // The %c converts only if a character follows nps, so trailing text raises the result to 3 and
  // fails.
  ASSERT_EQ(std::sscanf(line.c_str(), "%lld nodes %lld nps%c", &nodes, &nps, &tail), 2) << line;
  EXPECT_GT(nodes, 10000);
  EXPECT_GT(nps, 0);
  const std::string other = lastLine(second.output());
  // Only the node count before the first space has to agree; the speed depends on the load of the
  // machine.
  EXPECT_EQ(other.substr(0, other.find(' ')), line.substr(0, line.find(' ')));

  for (const char* args : {"bench 0", "bench 31", "bench x", "bench 3 4"}) {
    const ProgramRun r = run(CORVANE_PROGRAM, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_TRUE(startsWith(r.err, "corvane: ")) << args << ": " << r.err;
  }
}

TEST(CommandLine, SearchChoosesTheSearchAndRefusesAnythingElse) {
  // Both spellings of the option work, and it may be repeated, unlike --help and --version.
  for (const char* args :
       {"--search classic", "--search full", "--search=full", "--search classic --search full"}) {
    SCOPED_TRACE(args);
    const ProgramRun r = run(CORVANE_PROGRAM, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.out, "\nOrrinvale 1.1 QT\n\n")) << r.out;
    EXPECT_EQ(r.err, "");
  }
  struct Case {
    const char* args;
    const char* err;
  };
  // A missing value and an empty one get different messages. The value is case sensitive, and a
  // bad one is reported even if --help follows.
  const Case cases[] = {
      {"--search", "corvane: --search takes full or classic\n"},
      {"--search Full", "corvane: --search takes full or classic, not 'Full'\n"},
      {"--search fast --help", "corvane: --search takes full or classic, not 'fast'\n"},
      {"--search=", "corvane: --search takes full or classic, not ''\n"},
      {"--search full --search clasic", "corvane: --search takes full or classic, not 'clasic'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = run(CORVANE_PROGRAM, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // A bad value gets only the hint, without the usage text that an unknown argument brings.
    EXPECT_EQ(r.err, std::string(c.err) + "Try 'corvane --help'.\n");
  }
}

TEST(CommandLine, ToolsRefuseBadArgumentsWithTheUsageLine) {
  struct Case {
    const char* program;
    const char* args;
    const char* usage;
  };
  const char* perftUsage =
      "usage: corvane-perft \"FEN\" DEPTH [--divide] [--make-unmake] [--chess960]\n";
  const char* benchUsage = "usage: corvane-bench [DEPTH [FILE]] | --full [DEPTH [THREADS]]\n";
  // These cover missing, malformed and surplus arguments, but also a board without kings and a
  // positions file that does not exist: both end in the usage line and 2 as well.
  const Case cases[] = {
      {CORVANE_PERFT_TOOL, "", perftUsage},
      {CORVANE_PERFT_TOOL, "D", perftUsage},
      {CORVANE_PERFT_TOOL, "D x", perftUsage},
      {CORVANE_PERFT_TOOL, "D 21", perftUsage},
      {CORVANE_PERFT_TOOL, "'8/8/8/8/8/8/8/8 w - -' 1", perftUsage},
      {CORVANE_PERFT_TOOL, "D 3 --other", perftUsage},
      {CORVANE_PERFT_TOOL, "--help D", perftUsage},
      {CORVANE_BENCH_TOOL, "0", benchUsage},
      {CORVANE_BENCH_TOOL, "x", benchUsage},
      {CORVANE_BENCH_TOOL, "3 4 5", benchUsage},
      {CORVANE_BENCH_TOOL, "3 /nonexistent/positions.fen", benchUsage},
      {CORVANE_BENCH_TOOL, "--version", benchUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const ProgramRun r = run(c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Has to stop the test here: with a shorter text the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(r.err.size(), std::string(c.usage).size()) << r.err;
    // Only the end is compared, since a more specific message may stand ahead of the usage line.
    EXPECT_EQ(r.err.substr(r.err.size() - std::string(c.usage).size()), c.usage) << r.err;
  }
}

}  // namespace
}  // namespace corvane
