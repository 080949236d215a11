// The 32-byte record and the chunk files: what is written reads back exactly,
// and a damaged chunk is refused by name while the others are read.
#include "training/record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "training/chunk.h"
#include "training/selfplay.h"

namespace corvane::training {
namespace {

// The tests on this fixture name their files relative to the current directory, and
// listChunks(".") looks for them there too.
class Chunks : public testing::InTempDirectory {};

// Takes each position from FEN to record, to bytes and back, then sends all the records through
// one file. The text and the record are both compared, so a field lost on the way shows up in one
// or the other.
TEST_F(Chunks, PositionsReadBackExactly) {
  struct Case {
    const char* fen;
    int score;
    double result;
  };
  // The numbers sit at the ends of their ranges: -32768 and 32767 are the limits of a signed
  // 16-bit score, and 255 is the largest halfmove clock one byte holds. In each case with an en
  // passant square a pawn stands ready to capture there, such as the one on d4 for e3.
  const Case cases[] = {
      // Every piece of both colours, all four castling rights, white to move.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0.5},
      // En passant for black, then for white; clocks of several digits.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", -32768, 0.0},
      {"rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3", 32767, 1.0},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq - 17 123", 120, 1.0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 99 60000", -5, 0.0},
      {"8/8/3p4/pP5r/1R3p1k/K7/4P1P1/8 w - a6 0 41", 7, 0.5},
      {"4k3/8/8/8/6pP/8/8/4K3 b - h3 255 2", 1, 0.5},
      // Promoted pieces: more than the starting count of one kind.
      {"QQQ5/8/8/7k/8/8/8/qqq3K1 w - - 0 80", 31000, 1.0},
  };
  std::vector<PackedRecord> packed;
  std::vector<PositionRecord> written;
  for (const Case& c : cases) {
    full::Position pos;
    ASSERT_TRUE(pos.setFromFen(c.fen)) << c.fen;
    const std::string text = c.fen;
    // recordOf takes the move number as an argument of its own, so it is cut from the FEN's last
    // field: "0 3" gives 3.
    const int fullmove = std::stoi(text.substr(text.find_last_of(' ') + 1));
    const PositionRecord record = recordOf(pos, fullmove, c.score, c.result);
    EXPECT_EQ(fenOf(record), c.fen);
    EXPECT_EQ(record.score, c.score);
    // Exact comparison is sound here, since 0, 0.5 and 1 have exact values as doubles.
    EXPECT_EQ(record.whiteResult(), c.result);
    PackedRecord bytes;
    ASSERT_TRUE(pack(record, bytes)) << c.fen;
    PositionRecord back;
    ASSERT_TRUE(unpack(bytes, back)) << c.fen;
    EXPECT_EQ(back, record) << c.fen;
    packed.push_back(bytes);
    written.push_back(record);
  }
  // Through a chunk file and back.
  write("x.chunk", chunkBytes(packed));
  // Comparing whole vectors checks the order and the number of records as well as their contents.
  std::vector<PositionRecord> back;
  std::string error;
  ASSERT_TRUE(readChunk("x.chunk", back, error)) << error;
  EXPECT_EQ(back, written);
}

// Square 0 is a1 and 63 is h8, so white has a king on b1 between rooks on a1 and g1. The castling
// field must name the rooks' files, G and A for white and h for black. Black's other right is left
// unset and prints no letter.
TEST(Record, ChessNineSixtyRooksKeepTheirFiles) {
  PositionRecord r;
  r.board[1] = full::makePiece(full::WhiteSide, King);
  r.board[0] = r.board[6] = full::makePiece(full::WhiteSide, Rook);
  r.board[62] = full::makePiece(full::BlackSide, King);
  r.board[63] = full::makePiece(full::BlackSide, Rook);
  r.castlingFile[WhiteHSide] = 6;
  r.castlingFile[WhiteASide] = 0;
  r.castlingFile[BlackHSide] = 7;
  PackedRecord bytes;
  ASSERT_TRUE(pack(r, bytes));
  PositionRecord back;
  ASSERT_TRUE(unpack(bytes, back));
  EXPECT_EQ(back, r);
  EXPECT_EQ(fenOf(back), "6kr/8/8/8/8/8/8/RK4R1 w GAh - 0 1");
}

TEST(Record, RefusesWhatIsNoPosition) {
  PositionRecord tooMany;
  // One piece more than the 32 a chess position can have.
  for (int s = 0; s < 33; ++s) tooMany.board[s] = full::makePiece(full::WhiteSide, Pawn);
  PackedRecord bytes;
  EXPECT_FALSE(pack(tooMany, bytes));
  PositionRecord r;
  r.board[4] = full::makePiece(full::WhiteSide, King);
  // A lone king packs, so the bytes below start out valid and each refusal comes from the one byte
  // changed.
  ASSERT_TRUE(pack(r, bytes));
  PositionRecord back;
  PackedRecord noPiece = bytes;
  noPiece[8] = 7;  // type 7 is no piece
  EXPECT_FALSE(unpack(noPiece, back));
  PackedRecord badResult = bytes;
  // Sets both low bits of byte 26 and keeps the others. Two bits have four patterns and a result
  // has three values, so this one stands for no result.
  badResult[26] |= 3;
  EXPECT_FALSE(unpack(badResult, back));
}

// Writes four chunks of two records, then leaves chunk 0 whole, flips a bit in 1, shortens 2 and
// deletes 3. Each kind of damage must give its own message.
TEST_F(Chunks, ADamagedOrMissingChunkIsRefusedByNameAndTheRestRead) {
  Manifest m;
  m.network = "n";
  m.settings = "s";
  m.chunkPositions = 2;
  std::vector<PackedRecord> records(2);
  full::Position pos;
  ASSERT_TRUE(pos.setFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
  for (int i = 0; i < 4; ++i) {
    // The score tells where a record came from: chunk 0 holds 0 and 1, chunk 1 holds 10 and 11,
    // and so on.
    for (int j = 0; j < 2; ++j) ASSERT_TRUE(pack(recordOf(pos, 1, i * 10 + j, 1.0), records[j]));
    write(chunkName(1, 1, i), chunkBytes(records));
    m.chunks.push_back({i, i + 1, 0, i + 1, i + 1, 0, 0});
  }
  // The manifest still lists all four chunks after the last is deleted, which is how its absence
  // can be noticed.
  write(manifestName(1, 1), manifestText(m));
  Manifest back;
  std::string error;
  ASSERT_TRUE(parseManifest(read(manifestName(1, 1)), back, error)) << error;
  EXPECT_EQ(manifestText(back), manifestText(m));

  std::string flipped = read(chunkName(1, 1, 1));
  // The file keeps its length, so the checksum has to catch this change.
  flipped[ChunkHeaderBytes + 24] ^= 1;  // a score bit
  write(chunkName(1, 1, 1), flipped);
  std::string cut = read(chunkName(1, 1, 2));
  write(chunkName(1, 1, 2), cut.substr(0, cut.size() - 5));
  std::filesystem::remove(chunkName(1, 1, 3));

  std::vector<std::string> messages;
  const std::vector<std::string> chunks = listChunks(".", messages);
  // The two damaged chunks are still listed, since their faults come out only when readChunk opens
  // them.
  ASSERT_EQ(chunks.size(), 3u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "./1of1-000003.chunk: missing, skipped");
  std::vector<std::string> errors;
  std::vector<int> scores;
  for (const std::string& c : chunks) {
    std::vector<PositionRecord> got;
    if (!readChunk(c, got, error)) {
      errors.push_back(error);
      continue;
    }
    for (const PositionRecord& r : got) scores.push_back(r.score);
  }
  EXPECT_EQ(scores, (std::vector<int>{0, 1}));
  EXPECT_EQ(errors, (std::vector<std::string>{"./1of1-000001.chunk: damaged (checksum)",
                                              "./1of1-000002.chunk: damaged (its size does not "
                                              "match its count)"}));
  write("junk.chunk", "not a chunk at all, but long enough to hold a header");
  std::vector<PositionRecord> junk;
  EXPECT_FALSE(readChunk("junk.chunk", junk, error));
  EXPECT_EQ(error, "junk.chunk: not a self-play chunk");
}

}  // namespace
}  // namespace corvane::training
