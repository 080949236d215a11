// corvane-nettrain as a process: it writes a network file the engine reads,
// resumes exactly from the raw weights it saves, skips a half-written line,
// and bad arguments get the usage line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/full/nnue/network_file.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

class NettrainTool : public testing::InTempDirectory {
 protected:
  // The tool's exit status, its standard error in .stderr.
  static int run(const std::vector<std::string>& args) {
    std::string command = CORVANE_NETTRAIN_TOOL;
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>.stderr >/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void writePositions() {
    write("train.txt",
          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 0.5 | 30\n"
          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 | 1.0 | 120\n"
          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 | 0.5 | -10\n"
          "6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1 | 1.0 | 31000\n"
          "6k1/5ppp/8/8/8/8/5PPP/3q2K1 b - - 0 1 | 0.0 | -900\n"
          "8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 1.0 |");  // cut short by a stop
  }
};

TEST_F(NettrainTool, WritesTheNetworkAndResumesFromItsSavedWeights) {
  writePositions();
  ASSERT_EQ(run({"-o", "net.cvn", "--epochs", "3", "--held-out", "0", "--threads", "2", "--save",
                 "net.bin", "train.txt"}),
            0)
      << read(".stderr");
  std::string error;
  EXPECT_TRUE(full::loadNetworkFile("net.cvn", error)) << error;
  EXPECT_NE(read(".stderr").find("epoch 3:"), std::string::npos) << read(".stderr");
  EXPECT_NE(read(".stderr").find("train.txt:6: skipped"), std::string::npos) << read(".stderr");
  // No training from the saved weights writes the same network.
  ASSERT_EQ(run({"-o", "again.cvn", "--epochs", "0", "--held-out", "0", "--load", "net.bin",
                 "train.txt"}),
            0)
      << read(".stderr");
  EXPECT_TRUE(read("again.cvn") == read("net.cvn"));  // (too long to print)
}

TEST_F(NettrainTool, RefusesBadArguments) {
  writePositions();
  write("short.bin", "1234");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no input files"},
      {{"--epochs", "-1", "train.txt"}, "bad option or value: --epochs -1"},
      {{"--rate", "fast", "train.txt"}, "not a number for --rate: fast"},
      {{"--frob", "1", "train.txt"}, "bad option or value: --frob 1"},
      {{"train.txt", "--lambda"}, "--lambda needs a value"},
      {{"missing.txt"}, "cannot read missing.txt"},
      {{"--load", "short.bin", "train.txt"}, "cannot load short.bin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.message;
    EXPECT_NE(read(".stderr").find(std::string("corvane-nettrain: ") + c.message + "\n"),
              std::string::npos)
        << read(".stderr");
  }
}

}  // namespace
}  // namespace corvane
