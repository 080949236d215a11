// The trainer's side of the records and its checkpoints: a record gives the
// network the same inputs as its position, and weights that are not finite
// or beyond the fixed point's range are refused, loaded or trained.
#include "training/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/tempdir.h"
#include "training/chunk.h"
#include "training/trainer.h"

namespace corvane::training {
namespace {

// Builds each sample twice, straight from the position with a target worked out here, and by way
// of a record with its score and result. Training from records is right only if both routes give
// the same inputs and target.
TEST(StreamSample, ARecordGivesTheInputsOfItsPosition) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",  // kings on either wing
      "6k1/5ppp/8/3q4/8/8/5PPP/1K6 b - - 0 1",
  };
  for (const char* fen : fens) {
    full::Position pos;
    ASSERT_TRUE(pos.setFromFen(fen));
    NetSample fromPosition, fromRecord;
    // The target is seen from the side to move. For white it is 0.25 * 1 plus 0.75 times the
    // logistic of 200 / NetScale; for black it is 0.25 * 0 plus 0.75 times the logistic of -200 /
    // NetScale.
    const bool white = pos.sideToMove() == full::WhiteSide;
    // White won and the search says +200 for white.
    const double target =
        0.25 * (white ? 1 : 0) + 0.75 / (1 + std::exp((white ? -200.0 : 200.0) / full::NetScale));
    ASSERT_TRUE(makeSample(pos, target, fromPosition));
    // The record's score and result are white's whoever is to move, so makeSample has to turn them
    // round for black.
    ASSERT_TRUE(makeSample(recordOf(pos, 1, 200, 1.0), 0.25, 3000, fromRecord));
    // Must stop the test on a mismatch, because the loop below indexes both input lists by this
    // count.
    ASSERT_EQ(fromRecord.count, fromPosition.count) << fen;
    for (int i = 0; i < fromRecord.count; ++i)
      EXPECT_EQ(fromRecord.inputs[i], fromPosition.inputs[i]) << fen;
    EXPECT_EQ(fromRecord.sideToMove, fromPosition.sideToMove) << fen;
    EXPECT_EQ(fromRecord.mirrored[0], fromPosition.mirrored[0]) << fen;
    EXPECT_EQ(fromRecord.mirrored[1], fromPosition.mirrored[1]) << fen;
    EXPECT_EQ(fromRecord.bucket, fromPosition.bucket) << fen;
    EXPECT_NEAR(fromRecord.target, fromPosition.target, 1e-6) << fen;
  }
  // A white king without a black one gives no sample.
  PositionRecord noKing;
  noKing.board[0] = full::makePiece(full::WhiteSide, King);
  NetSample sample;
  EXPECT_FALSE(makeSample(noKing, 0.5, 3000, sample));
}

class TextPieces : public testing::InTempDirectory {};

// A text file is read in units of a given number of bytes, and a line may lie across a border
// between two. Whatever the size, each line has to come out once and in order.
TEST_F(TextPieces, EveryLineIsReadOnceWhateverThePieces) {
  std::string text;
  const char* const lines[] = {
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 0.5 | 30",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 | 0.5 | -10",
      "not a training line",
      "6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1 | 1.0 | 900",
  };
  // Every fourth line is no training line, so 40 lines hold 30 good ones and 10 bad. Some end in a
  // carriage return and newline, which must change nothing.
  for (int i = 0; i < 40; ++i) text += std::string(lines[i % 4]) + (i % 7 == 3 ? "\r\n" : "\n");
  // This last line has neither a score nor a newline, and makes the eleventh skipped one.
  write("train.txt", text + "8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 1.0 |");  // cut short
  // Reads all the units in order with the given piece size. The messages of add and read go into
  // one list, whose length is the number of skipped lines.
  const auto readAll = [](std::uint64_t piece, std::size_t& units, int& skipped) {
    DataSet data;
    std::string error;
    std::vector<std::string> messages;
    EXPECT_TRUE(data.add("train.txt", error, messages, piece)) << error;
    units = data.size();
    std::vector<PositionRecord> all, part;
    for (std::size_t u = 0; u < data.size(); ++u) {
      // The vector part is used again for each unit, so read has to replace its contents;
      // appending would bring earlier records in twice.
      EXPECT_TRUE(data.read(u, part, error, &messages)) << error;
      all.insert(all.end(), part.begin(), part.end());
    }
    skipped = static_cast<int>(messages.size());
    return all;
  };
  std::size_t units = 0;
  int skipped = 0;
  // A piece of 1 MiB is larger than the whole file, which gives one unit and the result the others
  // are compared with.
  const std::vector<PositionRecord> whole = readAll(1 << 20, units, skipped);
  EXPECT_EQ(units, 1u);
  EXPECT_EQ(whole.size(), 30u);
  EXPECT_EQ(skipped, 11);
  // Pieces of 1 and 7 bytes are shorter than any line, so many units have no line beginning in
  // them. 64 and 65 shift the borders against the lines, and 200 covers several lines.
  for (const std::uint64_t piece : {1, 7, 64, 65, 200}) {
    EXPECT_EQ(readAll(piece, units, skipped), whole) << piece;
    EXPECT_GT(units, 1u) << piece;
    EXPECT_EQ(skipped, 11) << piece;
  }
}

class Checkpoints : public testing::InTempDirectory {};

TEST_F(Checkpoints, WeightsNotFiniteOrBeyondTheRangeAreRefused) {
  FloatNetwork net;
  net.randomise(3);
  EXPECT_EQ(weightsProblem(net), "");
  struct Case {
    // A pointer to member lets one table row choose which layer of the network to spoil.
    std::vector<float> FloatNetwork::*layer;
    std::size_t at;
    float value;
    const char* problem;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The value 3.5 is finite but too large for the fixed point, so it needs a message of its own
  // that shows the value.
  const Case cases[] = {
      {&FloatNetwork::input, 7, nan, "input weight 7 is not finite"},
      {&FloatNetwork::hiddenBias, 0, -inf, "hidden bias weight 0 is not finite"},
      {&FloatNetwork::output, 3, 3.5f,
       "output weight 3 (3.500000) is beyond the quantisation's range"},
      {&FloatNetwork::outputBias, 1, inf, "output bias weight 1 is not finite"},
  };
  NetTrainer trainer(net, 1);
  write("good.bin", checkpointBytes(net, trainer, 5));
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one weight alone is wrong and the message must name it.
    FloatNetwork bad = net;
    (bad.*c.layer)[c.at] = c.value;
    EXPECT_EQ(weightsProblem(bad), c.problem);
    // As raw weights and as a checkpoint (whose checksum holds): refused, the
    // network loaded into left as it was.
    std::string raw;
    // Raw weights are the four layers' floats one after another, in this order and without a
    // header.
    for (auto layer : {&FloatNetwork::input, &FloatNetwork::hiddenBias, &FloatNetwork::output,
                       &FloatNetwork::outputBias})
      raw.append(reinterpret_cast<const char*>((bad.*layer).data()), (bad.*layer).size() * 4);
    write("raw.bin", raw);
    NetTrainer badTrainer(bad, 1);
    write("bad.bin", checkpointBytes(bad, badTrainer, 2));
    for (const char* file : {"raw.bin", "bad.bin"}) {
      // The target network starts as a copy of the good one and epoch as -1, so anything a refused
      // load wrote to them would show.
      FloatNetwork into = net;
      NetTrainer t(into, 1);
      int epoch = -1;
      std::string error;
      EXPECT_FALSE(loadCheckpoint(file, into, t, epoch, error)) << file;
      EXPECT_EQ(error, c.problem) << file;
      EXPECT_EQ(epoch, -1);
      EXPECT_EQ(into.input, net.input);
    }
  }
  FloatNetwork into;
  NetTrainer t(into, 1);
  int epoch = 0;
  std::string error;
  ASSERT_TRUE(loadCheckpoint("good.bin", into, t, epoch, error)) << error;
  EXPECT_EQ(epoch, 5);
  EXPECT_EQ(into.output, net.output);
  std::string damaged = read("good.bin");
  // The flipped bit must be reported as damage to the file, not as a problem with a weight.
  damaged[100] ^= 1;
  write("damaged.bin", damaged);
  EXPECT_FALSE(loadCheckpoint("damaged.bin", into, t, epoch, error));
  EXPECT_EQ(error, "a damaged checkpoint");
}

}  // namespace
}  // namespace corvane::training
