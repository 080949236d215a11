// corvane-datagen as a process: the same seed and node count give the same
// file whatever the threads, every line is a quiet position the trainer reads,
// a data folder resumed after a stop holds what one run would have written,
// shards play other games, a failed write stops the run with the finished
// chunks kept, and bad arguments get the usage line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/full/position.h"
#include "support/tempdir.h"
#include "training/chunk.h"
#include "training/record.h"
#include "training/training_line.h"

namespace corvane {
namespace {

// Runs the generator through the shell with relative file names and judges it by the files it
// leaves. Text output is read back with parseTrainingLine and Position, folders with listChunks
// and readChunk. Determinism is tested by comparing whole files from runs that differ in thread
// count or in how often they were stopped. folderArgs() keeps the other settings of the folder
// tests equal, so that such a comparison means something. Each run() replaces .stderr, so a
// message has to be read before the next call.
class DatagenTool : public testing::InTempDirectory {
 protected:
  // The tool's exit status, its standard error in .stderr.
  static int run(const std::vector<std::string>& args) {
    std::string command = CORVANE_DATAGEN_TOOL;
    // The single quotes pass each argument through the shell unchanged, as long as it holds no
    // single quote itself.
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>.stderr >/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(DatagenTool, SameSeedSameFileAndEveryLineIsAQuietTrainingPosition) {
  // Covers three kinds of line: a comment, a position followed by a semicolon and further text,
  // and a bare position.
  write("openings.fen",
        "# two starts\n"
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 ; moves e2e4\n"
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n");
  const std::vector<std::string> common = {"--openings", "openings.fen", "--games",      "3",
                                           "--nodes",    "500",          "--skip-plies", "2"};
  // The output name, thread count and seed are the only things that vary: one.txt and two.txt
  // differ in threads, other.txt in the seed.
  auto args = [&](const char* out, const char* threads, const char* seed) {
    std::vector<std::string> a = common;
    a.insert(a.end(), {"-o", out, "--threads", threads, "--seed", seed});
    return a;
  };
  ASSERT_EQ(run(args("one.txt", "1", "7")), 0) << read(".stderr");
  ASSERT_EQ(run(args("two.txt", "3", "7")), 0) << read(".stderr");
  ASSERT_EQ(run(args("other.txt", "2", "8")), 0) << read(".stderr");
  const std::string one = read("one.txt");
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, read("two.txt"));
  EXPECT_NE(one, read("other.txt"));
  EXPECT_NE(read(".stderr").find("games 3"), std::string::npos) << read(".stderr");

  std::istringstream lines(one);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::string fen;
    double result = 0;
    int score = 0;
    ASSERT_TRUE(training::parseTrainingLine(line, fen, result, score)) << line;
    full::Position pos;
    ASSERT_TRUE(pos.setFromFen(fen.c_str())) << line;
    EXPECT_FALSE(pos.inCheck()) << line;
    // Exact comparison is fine here, because 0, 0.5 and 1 all have exact binary forms.
    EXPECT_TRUE(result == 0 || result == 0.5 || result == 1) << line;
  }
  // The bound on positions cuts the same file short.
  ASSERT_EQ(run({"-o", "cut.txt", "--openings", "openings.fen", "--nodes", "500", "--skip-plies",
                 "2", "--seed", "7", "--threads", "2", "--max-positions", "5"}),
            0);
  // Each step moves just past the next newline, so after five steps at is the length of the first
  // five lines, the last newline included. For "a\nb\n" it would go 0, 2, 4.
  EXPECT_EQ(read("cut.txt"), one.substr(0, [&] {
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) at = one.find('\n', at) + 1;
    return at;
  }()));
}

// Small games for the folder tests: chunks of 40 positions at 300 nodes.
std::vector<std::string> folderArgs(const std::string& folder, int chunks, int threads) {
  // --max-positions counts the whole folder, not one run: asking for 4 chunks means 160 positions,
  // and a folder that already holds 2 chunks gets only 2 more. The value of --nodes has to stay at
  // index 3, where a test overwrites it.
  return {"--output",          folder,
          "--nodes",           "300",
          "--chunk-positions", "40",
          "--max-positions",   std::to_string(chunks * 40),
          "--threads",         std::to_string(threads),
          "--skip-plies",      "2"};
}

TEST_F(DatagenTool, AResumedFolderHoldsWhatOneRunWrites) {
  ASSERT_EQ(run(folderArgs("whole", 4, 2)), 0) << read(".stderr");
  EXPECT_NE(read(".stderr").find("160 positions in 4 chunks in 'whole'"), std::string::npos)
      << read(".stderr");
  ASSERT_EQ(run(folderArgs("parts", 1, 1)), 0) << read(".stderr");
  // A stop mid-write leaves a temporary file, which the next run clears.
  write("parts/1of1-000001.chunk.tmp", "half a chunk");
  // One chunk is finished, so this run has to produce number 000001, the very name the leftover
  // temporary file carries. The thread count changes from run to run as well, and must not show in
  // the data.
  ASSERT_EQ(run(folderArgs("parts", 2, 3)), 0) << read(".stderr");
  ASSERT_EQ(run(folderArgs("parts", 4, 2)), 0) << read(".stderr");
  EXPECT_FALSE(std::filesystem::exists("parts/1of1-000001.chunk.tmp"));
  for (int i = 0; i < 4; ++i) {
    const std::string name = "/" + training::chunkName(1, 1, i);
    EXPECT_EQ(read("parts" + name), read("whole" + name)) << name;
    // 40 records of 32 bytes make 1280 bytes after the header.
    EXPECT_EQ(read("whole" + name).size(), training::ChunkHeaderBytes + 40u * 32) << name;
  }
  EXPECT_EQ(read("parts/manifest-1of1.txt"), read("whole/manifest-1of1.txt"));
  // Other settings never mix into the folder.
  std::vector<std::string> other = folderArgs("parts", 5, 1);
  // Index 3 is the value of --nodes, so this run asks for 400 nodes in a folder made with 300.
  other[3] = "400";
  EXPECT_EQ(run(other), 1);
  EXPECT_NE(read(".stderr").find("'parts' holds data of another setting"), std::string::npos)
      << read(".stderr");
  // Chunk numbers start at 0, so the fifth chunk, which the refused run would have added, is
  // 000004.
  EXPECT_FALSE(std::filesystem::exists("parts/1of1-000004.chunk"));
}

TEST_F(DatagenTool, ShardsPlayDisjointGames) {
  std::vector<std::string> args = folderArgs("data", 2, 2);
  // The shard goes last so that args.back() can switch it for the second run. Both runs share one
  // folder, and the shard in the file names keeps their chunks apart.
  args.insert(args.end(), {"--shard", "1/2"});
  ASSERT_EQ(run(args), 0) << read(".stderr");
  args.back() = "2/2";
  ASSERT_EQ(run(args), 0) << read(".stderr");
  std::vector<std::string> messages;
  const std::vector<std::string> chunks = training::listChunks("data", messages);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_TRUE(messages.empty());
  std::set<std::string> seen[2];
  for (const std::string& c : chunks) {
    std::vector<training::PositionRecord> records;
    std::string error;
    ASSERT_TRUE(training::readChunk(c, records, error)) << error;
    const int shard = c.find("/2of2-") != std::string::npos;
    for (const training::PositionRecord& r : records) {
      std::string fen = training::fenOf(r);
      // Cuts at the second space, keeping the piece placement and the side to move:
      // "8/8/8/4k3/8/8/8/4K2R w K - 0 1" becomes "8/8/8/4k3/8/8/8/4K2R w". Positions that differ
      // only in castling rights, en passant square or move counters count as the same.
      seen[shard].insert(fen.substr(0, fen.find(' ', fen.find(' ') + 1)));
    }
  }
  for (const std::string& fen : seen[0]) EXPECT_EQ(seen[1].count(fen), 0u) << fen;
  // Without this the loop above could pass on an empty or nearly empty set. Each shard has 80
  // positions, and more than half of them have to be distinct.
  EXPECT_GT(seen[0].size(), 40u);
}

TEST_F(DatagenTool, AFailedWriteStopsTheRunAndKeepsTheFinishedChunks) {
  ASSERT_EQ(run(folderArgs("data", 1, 1)), 0) << read(".stderr");
  const std::string manifest = read("data/manifest-1of1.txt");
  // A file-size limit of one block stands for a full disk or a quota.
  std::string command = "ulimit -f 1 && exec " + std::string(CORVANE_DATAGEN_TOOL);
  for (const std::string& a : folderArgs("data", 3, 2)) command += " '" + a + "'";
  // The arguments sit in single quotes inside the double quotes of sh -c, so they may contain
  // neither kind.
  const int status = std::system(("sh -c \"" + command + "\" 2>.stderr").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read(".stderr").find("corvane-datagen: cannot write 'data/1of1-000001.chunk.tmp': "
                                 "File too large; stopped, the finished chunks are kept\n"),
            std::string::npos)
      << read(".stderr");
  EXPECT_EQ(read("data/manifest-1of1.txt"), manifest);
  EXPECT_EQ(read("data/1of1-000000.chunk").size(), training::ChunkHeaderBytes + 40u * 32);
  EXPECT_FALSE(std::filesystem::exists("data/1of1-000001.chunk.tmp"));
  EXPECT_FALSE(std::filesystem::exists("data/1of1-000001.chunk"));
  // The text output too stops at the first failed write.
  EXPECT_EQ(run({"-o", "/dev/full", "--nodes", "300", "--games", "50"}), 1);
  EXPECT_NE(read(".stderr").find("corvane-datagen: writing '/dev/full' failed: No space left on "
                                 "device\n"),
            std::string::npos)
      << read(".stderr");
}

TEST_F(DatagenTool, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 2 marks a command line that is wrong in itself, 1 a well-formed one whose openings file
  // cannot be used.
  const Case cases[] = {
      {{"-o", "x", "--output", "d"}, 2, "-o and --output exclude each other"},
      {{"--output", "d", "--games", "3"},
       2,
       "--games and --max-bytes go with -o; a folder counts --max-positions"},
      {{"--output", "d", "--shard", "3/2"}, 2, "--shard takes I/N with 1 <= I <= N"},
      {{"--output", "d", "--shard", "1"}, 2, "--shard takes I/N with 1 <= I <= N"},
      {{"-o", "x", "--nodes", "0"}, 2, "--nodes takes a number from 1 to 1000000000"},
      {{"-o", "x", "--threads=many"}, 2, "--threads takes a number from 1 to 256"},
      {{"-o", "x", "-o", "y"}, 2, "-o given twice"},
      {{"-o", "x", "--frob"}, 2, "unknown option --frob"},
      {{"-o", "x", "--openings", "missing.fen"}, 1, "cannot read 'missing.fen'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.message;
    // rfind with position 0 tests only the start of the text, and the newline makes the message
    // fill the whole first line.
    EXPECT_EQ(read(".stderr").rfind(std::string("corvane-datagen: ") + c.message + "\n", 0), 0u)
        << read(".stderr");
  }
  write("bad.fen", "not a position ; x\n");
  EXPECT_EQ(run({"-o", "x", "--openings", "bad.fen"}), 1);
  // The quoted text ends at the semicolon and keeps the space before it.
  EXPECT_EQ(read(".stderr"), "corvane-datagen: bad.fen:1: not a position: not a position \n");
}

// --chess960 starts games from Chess960 and double Chess960 starts, whose
// castling the lines keep (rook files where they are not the corners).
TEST_F(DatagenTool, Chess960StartsGiveChess960Games) {
  // With no random plies and none skipped, the starting positions themselves can appear in the
  // output, which the loop below relies on.
  ASSERT_EQ(run({"-o", "960.txt", "--games", "6", "--nodes", "200", "--chess960", "100",
                 "--skip-plies", "0", "--random-plies", "0", "--start-bound", "0"}),
            0)
      << read(".stderr");
  std::istringstream lines(read("960.txt"));
  int starts = 0, doubles = 0;
  for (std::string line; std::getline(lines, line);) {
    std::string fen;
    double result = 0;
    int score = 0;
    ASSERT_TRUE(training::parseTrainingLine(line, fen, result, score)) << line;
    full::Position pos;
    ASSERT_EQ(pos.readFen(fen, true), full::FenError::None) << line;
    const std::string placement = fen.substr(0, fen.find(' '));
    // Keeps only positions with all pawns at home and the middle ranks empty, so that the first
    // and last eight characters are the back ranks.
    if (placement.find("/pppppppp/8/8/8/8/PPPPPPPP/") == std::string::npos) continue;
    ++starts;
    std::string black = placement.substr(0, 8), white = placement.substr(placement.size() - 8);
    // Raises black's letters to capitals, 'r' to 'R', so that the two ranks can be compared. If
    // they differ, the game began from a double Chess960 start.
    for (char& c : black) c = static_cast<char>(c - 'a' + 'A');
    if (black != white) ++doubles;
    EXPECT_NE(white, "RNBQKBNR") << line;
  }
  EXPECT_GE(starts, 2);
  EXPECT_GE(doubles, 1);
  EXPECT_EQ(run({"-o", "bad.txt", "--chess960", "101"}), 2);
}

}  // namespace
}  // namespace corvane
