// corvane-analyse as a process: a fixed game annotated against its stored
// output, the exit status on bad options, unreadable files and bad games, the
// safe write, and the charts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace corvane {
namespace {

const std::string DataDir = std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/data/";

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class AnalyseTool : public testing::InTempDirectory {
 protected:
  // Runs the tool in the test's directory with input on its standard input;
  // fileLimit > 0 caps the size of any file it writes.
  ToolRun tool(const std::vector<std::string>& args, const std::string& input = "",
               rlim_t fileLimit = 0) {
    write(".stdin", input);
    std::vector<char*> argv{const_cast<char*>(CORVANE_ANALYSE_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(".stdin", O_RDONLY);
      const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0) _exit(127);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      if (fileLimit > 0) {
        // A full disk, as far as the tool can tell: writes past the limit fail.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execv(CORVANE_ANALYSE_TOOL, argv.data());
      _exit(127);
    }
    ToolRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read(".stdout");
    run.err = read(".stderr");
    for (const char* name : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(name);
    return run;
  }
};

// The stored output follows the search exactly: a change to the full search's
// tree changes it. Regenerate with CORVANE_UPDATE_EXPECTED=1 and read the diff.
TEST_F(AnalyseTool, AnnotatesAFixedGameAsStored) {
  const std::string expectedFile = DataDir + "analyse-miniature.expected";
  const ToolRun run =
      tool({"--nodes", "3000", "--threads", "2", "--quiet", DataDir + "analyse-miniature.pgn"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string version = std::string("Corvane ") + CORVANE_VERSION_TEXT + " ";
  std::string output = std::regex_replace(run.out, std::regex(version), "Corvane VERSION ");
  if (std::getenv("CORVANE_UPDATE_EXPECTED") != nullptr) {
    std::ofstream(expectedFile, std::ios::binary) << output;
  }
  EXPECT_EQ(output, read(expectedFile));
  // What the stored text must show whatever the search: the queen left en prise is
  // a blunder with the line that saves it, the mate ends without a score.
  EXPECT_NE(output.find("5... Bxd1??"), std::string::npos);
  EXPECT_NE(output.find("[Annotator \"Corvane VERSION (full search, 3000 nodes a position)\"]"),
            std::string::npos);
  EXPECT_NE(output.find("7. Nd5# 1-0"), std::string::npos);
  std::string flat = output;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  EXPECT_NE(flat.find("Blunder. Be6 was best.} (5... Be6"), std::string::npos) << output;
}

TEST_F(AnalyseTool, SaysWhatIsWrongAndExitsByIt) {
  write("game.pgn", "1. e4 e5 *\n");
  write("empty.pgn", "{only a comment}\n");
  std::filesystem::create_directory("folder");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"--nodes", "x", "game.pgn"}, 2, "--nodes takes a number"},
      {{"--depth", "3", "--nodes", "5", "game.pgn"}, 2, "give one of --movetime, --depth"},
      {{"--threads", "0", "game.pgn"}, 2, "--threads takes a number from 1"},
      {{"--hash", "99999", "game.pgn"}, 2, "--hash takes MiB"},
      {{"--quiet", "--quiet", "game.pgn"}, 2, "--quiet given twice"},
      {{"--bogus", "game.pgn"}, 2, "unknown option --bogus"},
      {{"game.pgn", "-o"}, 2, "-o needs a value"},
      {{"game.pgn", "-o", "game.pgn"}, 2, "game.pgn is an input"},
      {{"--nodes", "500", "missing.pgn"}, 1, "missing.pgn: cannot open"},
      {{"--nodes", "500", "folder"}, 1, "folder: cannot open (not a regular file)"},
      {{"--nodes", "500", "empty.pgn"}, 1, "no game in the input; nothing written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.message);
    const ToolRun run = tool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (c.status == 2) {
      EXPECT_NE(run.err.find("usage: corvane-analyse"), std::string::npos);
    }
  }
  // An unreadable file among good ones: the good ones are still analysed.
  const ToolRun some = tool({"--nodes", "500", "--quiet", "missing.pgn", "game.pgn"});
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(count(some.out, "[Annotator "), 1u);
}

TEST_F(AnalyseTool, ABadGameIsNamedAndTheOthersAreAnalysed) {
  const ToolRun run = tool({"--nodes", "500"},
                           "[White \"a\"]\n\n1. d4 d5 *\n\n"
                           "[White \"Ann\"]\n[Black \"Bo\"]\n\n1. e4 e5 2. Nf3 Qxd5 *\n\n"
                           "some words between games\n\n"
                           "[White \"c\"]\n\n1. c4 *\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("corvane-analyse: standard input: game 2 (Ann - Bo): move 2... Qxd5 is "
                         "illegal; game not analysed"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("text that is no game skipped"), std::string::npos) << run.err;
  EXPECT_EQ(count(run.out, "[Annotator "), 2u);
  EXPECT_NE(run.out.find("[White \"c\"]"), std::string::npos);
}

TEST_F(AnalyseTool, AFailedWriteLeavesTheOldFileAsItWas) {
  write("game.pgn", "1. e4 e5 2. Nf3 Nc6 *\n");
  write("out.pgn", "old");
  const ToolRun failed = tool({"--nodes", "500", "--quiet", "game.pgn", "-o", "out.pgn"}, "", 200);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("out.pgn: cannot write; left as it was"), std::string::npos)
      << failed.err;
  EXPECT_EQ(read("out.pgn"), "old");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // no temporary file left behind

  const ToolRun done = tool({"--nodes", "500", "game.pgn", "-o", "out.pgn"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(read("out.pgn").find("[Annotator "), std::string::npos);
  // With the games in a file, the summary goes to standard output.
  EXPECT_NE(done.out.find("game.pgn: game 1\n  White: accuracy "), std::string::npos) << done.out;
}

TEST_F(AnalyseTool, DrawsOneChartPerGameWithAPointPerPosition) {
  write("games.pgn",
        "[White \"A\"]\n\n1. e4 d5 2. Qg4 Nf6 3. Qf4 *\n\n"
        "[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\"]\n\n1. Ra8# 1-0\n");
  const ToolRun run =
      tool({"--nodes", "3000", "games.pgn", "-o", "out.pgn", "--graph", "chart.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = read("chart.svg");
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system("xmllint --noout chart.svg"), 0) << svg;
  }
  std::vector<std::size_t> points;
  const std::regex polyline("<polyline class=\"eval\"[^>]* points=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline);
       it != std::sregex_iterator(); ++it) {
    points.push_back(count((*it)[1].str(), ","));
  }
  EXPECT_EQ(points, (std::vector<std::size_t>{6, 2}));
  // Both hung-queen moves marked, white's as circles and black's as diamonds;
  // a mark for every marked move.
  const std::string pgn = read("out.pgn");
  EXPECT_EQ(count(pgn, "Blunder."), 2u);
  EXPECT_GE(count(svg, "<circle class=\"mark\""), 1u);
  EXPECT_GE(count(svg, "<polygon class=\"mark\""), 1u);
  EXPECT_EQ(count(svg, "class=\"mark\""), count(pgn, " was best."));
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
    ASSERT_EQ(std::system("rsvg-convert chart.svg -o chart.png"), 0);
    EXPECT_EQ(read("chart.png").substr(1, 3), "PNG");
  }

  // In text, beside the summary.
  const ToolRun text = tool({"--nodes", "3000", "games.pgn", "-o", "out.pgn", "--graph", "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(count(text.out, "+5 \u2502"), 2u) << text.out;
  EXPECT_NE(text.out.find("\u2047"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace corvane
