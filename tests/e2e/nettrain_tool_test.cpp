// corvane-nettrain as a process: it writes a network file the engine reads,
// resumes exactly from the checkpoint it saves, skips a half-written line and
// a damaged chunk, refuses weights that are not finite, and bad arguments get
// the usage line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/full/nnue/network_file.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

// Trains small networks through the shell and compares the files that come out. writePositions()
// supplies a short text file where any valid input will do, while the streaming test first has the
// generator tool make a folder of chunks. Exact resuming is shown by byte equality of whole
// network files, so any difference in weights or batch order that reaches the file fails the test.
// Refusals are checked by status 2 and a message in .stderr, which each run() overwrites.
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

TEST_F(NettrainTool, StreamsSelfPlayChunksAndResumesExactlyFromItsCheckpoint) {
  // 240 positions at 60 a chunk make four chunks, numbered 000000 to 000003.
  const std::string datagen = std::string(CORVANE_DATAGEN_TOOL) +
                              " --output data --nodes 300 --chunk-positions 60 "
                              "--max-positions 240 --skip-plies 2 2>.stderr";
  ASSERT_EQ(std::system(datagen.c_str()), 0) << read(".stderr");
  std::string chunk = read("data/1of1-000002.chunk");
  // Flips a single bit and leaves the length alone, so the damage has to be found by the checksum.
  chunk[40] ^= 4;
  write("data/1of1-000002.chunk", chunk);
  // Blocks smaller than a chunk, batches that straddle them. (The step schedule:
  // the cosine one depends on the epochs asked for, which the halves differ in.)
  const std::vector<std::string> common = {"--block",    "50",  "--batch", "16",  "--threads", "2",
                                           "--held-out", "0.1", "--decay", "0.5", "data"};
  // The varying options go in front, because the common list ends with the input folder.
  auto args = [&](std::vector<std::string> more) {
    more.insert(more.end(), common.begin(), common.end());
    return more;
  };
  ASSERT_EQ(run(args({"-o", "whole.cvn", "--epochs", "4"})), 0) << read(".stderr");
  EXPECT_NE(read(".stderr").find("corvane-nettrain: data/1of1-000002.chunk: damaged (checksum), "
                                 "skipped\n"),
            std::string::npos)
      << read(".stderr");
  // Three undamaged chunks of 60 remain from the four.
  EXPECT_NE(read(".stderr").find("180 positions read"), std::string::npos) << read(".stderr");
  EXPECT_NE(read(".stderr").find("epoch 4: rate"), std::string::npos) << read(".stderr");
  ASSERT_EQ(run(args({"-o", "half.cvn", "--epochs", "2", "--save", "ck.bin"})), 0)
      << read(".stderr");
  // --epochs counts from the start of training, not from the checkpoint: after the 2 saved epochs,
  // only 3 and 4 are run. That is why the log must not mention epoch 2.
  ASSERT_EQ(run(args({"-o", "resumed.cvn", "--epochs", "4", "--load", "ck.bin"})), 0)
      << read(".stderr");
  EXPECT_EQ(read(".stderr").find("epoch 2:"), std::string::npos) << read(".stderr");
  EXPECT_TRUE(read("resumed.cvn") == read("whole.cvn"));
  // Shows that the last two epochs do change the network; otherwise the equality above would prove
  // nothing.
  EXPECT_FALSE(read("half.cvn") == read("whole.cvn"));
}

TEST_F(NettrainTool, RefusesWeightsThatAreNotFinite) {
  writePositions();
  ASSERT_EQ(
      run({"-o", "net.cvn", "--epochs", "1", "--held-out", "0", "--save", "ck.bin", "train.txt"}),
      0)
      << read(".stderr");
  // Raw floats of the network's size, one of them not a number.
  std::string raw(read("ck.bin").substr(48, 4 * (768 * 256 + 256 + 8 * 2 * 256 + 8)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Float 1000 starts at byte 4000, within the first 196608 values, so the message names it as
  // input weight 1000.
  raw.replace(4 * 1000, 4, reinterpret_cast<const char*>(&nan), 4);
  write("nan.bin", raw);
  // Stands for the result of an earlier run, which a refused load must leave as it was.
  write("net.cvn", "the network before");
  EXPECT_EQ(run({"-o", "net.cvn", "--epochs", "1", "--save", "again.bin", "--load", "nan.bin",
                 "train.txt"}),
            2);
  EXPECT_NE(read(".stderr").find("corvane-nettrain: cannot load nan.bin: input weight 1000 is not "
                                 "finite\n"),
            std::string::npos)
      << read(".stderr");
  EXPECT_EQ(read("net.cvn"), "the network before");
  // The checkpoint must not appear either: the weights are refused before any output is opened.
  EXPECT_FALSE(std::ifstream("again.bin").good());
}

TEST_F(NettrainTool, TrainsAWiderNetworkIntoCheckpointsOnly) {
  writePositions();
  // This size may be trained but not exported, so the same options are refused with -o and
  // accepted below with --save alone.
  EXPECT_EQ(run({"--king-buckets", "8", "--hidden", "64", "-o", "wide.cvn", "train.txt"}), 2);
  EXPECT_NE(read(".stderr").find("corvane-nettrain: a network of 8 king buckets and 64 hidden "
                                 "units has no engine to run it yet: train it with --save, "
                                 "without -o\n"),
            std::string::npos)
      << read(".stderr");
  ASSERT_EQ(run({"--king-buckets", "8", "--hidden", "64", "--epochs", "2", "--held-out", "0",
                 "--save", "wide.bin", "train.txt"}),
            0)
      << read(".stderr");
  EXPECT_NE(read(".stderr").find("epoch 2:"), std::string::npos) << read(".stderr");
  // No size is given here, so the tool expects its default of 1 bucket and 256 hidden units. The
  // mismatch is an error even though no epoch would be trained.
  EXPECT_EQ(run({"--epochs", "0", "--load", "wide.bin", "train.txt"}), 2);
  EXPECT_NE(read(".stderr").find("cannot load wide.bin: a checkpoint of 8 king buckets and 64 "
                                 "hidden units, not 1 and 256\n"),
            std::string::npos)
      << read(".stderr");
}

TEST_F(NettrainTool, RefusesBadArguments) {
  writePositions();
  write("short.bin", "1234");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The -1 after --epochs is taken as its value, not as another option, and --lambda at the end of
  // the line has nothing left to take. The four bytes of short.bin fit neither accepted form of
  // weights.
  const Case cases[] = {
      {{}, "no input files"},
      {{"--epochs", "-1", "train.txt"}, "bad option or value: --epochs -1"},
      {{"--rate", "fast", "train.txt"}, "not a number for --rate: fast"},
      {{"--frob", "1", "train.txt"}, "bad option or value: --frob 1"},
      {{"train.txt", "--lambda"}, "--lambda needs a value"},
      {{"missing.txt"}, "cannot read missing.txt"},
      {{"--load", "short.bin", "train.txt"},
       "cannot load short.bin: neither a checkpoint nor the raw weights of this network"},
      {{"--epochs", "2", "--batches", "9", "train.txt"},
       "--epochs and --batches exclude each other"},
      {{"--schedule", "linear", "train.txt"}, "--schedule is step or cosine, not linear"},
      {{"--king-buckets", "5", "train.txt"}, "bad option or value: --king-buckets 5"},
  };
  for (const Case& c : cases) {
    // An unreadable input file gives 2 here as well, where corvane-datagen answers 1 for its
    // openings file.
    EXPECT_EQ(run(c.args), 2) << c.message;
    EXPECT_NE(read(".stderr").find(std::string("corvane-nettrain: ") + c.message + "\n"),
              std::string::npos)
        << read(".stderr");
  }
}

}  // namespace
}  // namespace corvane
