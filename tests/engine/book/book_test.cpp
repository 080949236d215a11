/*
 * Builds opening-book files byte by byte, loads them and checks what the book answers for given
 * boards. A file is a little-endian count followed by 135-byte entries, and a lookup must return
 * the move of the first entry whose squares, side, castling rights and en-passant square all
 * agree. The tests cover that matching, counts that disagree with the file's size, and repeated
 * loading. A randomised test compares the book with a plain scan of the same bytes. The last tests
 * cover the second step, where a stored word is turned into a legal move of the current board or
 * into none.
 */
#include "engine/book/book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"

namespace corvane {
namespace {

// These positions leave out the move counters, which an entry does not store.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";

// Builds book files byte by byte in a private temporary directory.
class BookFile : public ::testing::Test {
 protected:
  // The process id and the test's name go into the path, so tests running at the same time in
  // separate processes do not write into each other's directory.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane-book-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the low byte first whatever the machine's own byte order: 3 becomes 03 00 00 00.
  static void put32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  // One 135-byte entry for the position of fen; off-board bytes hold filler.
  static void putEntry(std::vector<unsigned char>& bytes, const char* fen, std::uint32_t move,
                       unsigned char filler = 0) {
    Board board;
    ASSERT_EQ(board.setFromFen(fen), FenOk);
    // All 128 indexes are written, though half of them are off the board, because the reader finds
    // the later fields by fixed offsets. The filler lets a test put junk there and show that it
    // does not matter.
    for (int sq = 0; sq < 128; ++sq)
      bytes.push_back(onBoard(sq)
                          ? static_cast<unsigned char>(board.isEmpty(sq) ? 0 : board.codeAt(sq))
                          : filler);
    // The order side, castling, en passant, move is part of the format: these are bytes 128, 129
    // and 130, and the move starts at 131.
    bytes.push_back(static_cast<unsigned char>(board.sideToMove));
    bytes.push_back(static_cast<unsigned char>(board.castlingRights));
    bytes.push_back(static_cast<unsigned char>(board.epSquare));
    put32(bytes, move);
  }
  // Each call makes a new file, book0.bk and then book1.bk, so one test can load several. The
  // stream closes as the function returns, so the bytes are flushed before the caller opens the
  // path.
  std::string write(const std::vector<unsigned char>& bytes) {
    const std::string path = (dir_ / ("book" + std::to_string(files_++) + ".bk")).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path dir_;
  int files_ = 0;
};

// Move words as the generator packs them.
constexpr std::uint32_t E2E4 = 0x34 | 0x14 << 8 | 1 << 20 | MoveDoublePush;
// The low byte is the target and the next one the origin, as 16 times the rank plus the file: 0x33
// is d4 and 0x13 is d2. The moving piece's code starts at bit 20, 1 for a white pawn.
constexpr std::uint32_t D2D4 = 0x33 | 0x13 << 8 | 1 << 20 | MoveDoublePush;
// Here the piece code is 9, the black pawn.
constexpr std::uint32_t E7E5 = 0x44 | 0x64 << 8 | 9 << 20 | MoveDoublePush;

// Looks up for the side to move, the way most tests here need it. An empty Move means that no
// entry matched.
Move lookUp(const OpeningBook& book, const char* fen) {
  Board board;
  EXPECT_EQ(board.setFromFen(fen), FenOk);
  return book.lookup(board, board.sideToMove);
}

TEST_F(BookFile, MissingFileLeavesTheBookEmpty) {
  OpeningBook book;
  // Load returns false when the file cannot be opened. A file that opens but holds nothing usable
  // still returns true, as later tests show.
  EXPECT_FALSE(book.load((dir_ / "absent.bk").string()));
  EXPECT_EQ(book.positionCount(), 0);
  EXPECT_EQ(book.report(), "Book Report\n-----------\nNumber of Positions (Both colors): 0");
  EXPECT_EQ(lookUp(book, kStart), Move());
}

TEST_F(BookFile, FirstMatchingEntryInFileOrderWins) {
  std::vector<unsigned char> bytes;
  put32(bytes, 3);
  putEntry(bytes, kAfterE4, E7E5);
  // The starting position is stored twice with different moves, so the answer tells which entry
  // was taken. Both duplicates still count towards the three positions.
  putEntry(bytes, kStart, E2E4);
  putEntry(bytes, kStart, D2D4);
  OpeningBook book;
  ASSERT_TRUE(book.load(write(bytes)));
  EXPECT_EQ(book.positionCount(), 3);
  EXPECT_EQ(book.report(), "Book Report\n-----------\nNumber of Positions (Both colors): 3");
  EXPECT_EQ(lookUp(book, kStart), Move(E2E4));
  EXPECT_EQ(lookUp(book, kAfterE4), Move(E7E5));
}

TEST_F(BookFile, EverythingStoredMustMatch) {
  std::vector<unsigned char> bytes;
  put32(bytes, 2);
  putEntry(bytes, kStart, E2E4, 0x5A);  // off-board bytes hold junk
  // The position after e4 but recorded without the en-passant square.
  putEntry(bytes, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", E7E5);
  OpeningBook book;
  ASSERT_TRUE(book.load(write(bytes)));
  struct Case {
    const char* fen;
    bool found;
  };
  // Each false case departs from a stored entry in one respect, so a lookup that skipped that
  // field would find a move and fail here. The last case matches the second entry exactly, which
  // shows that entry can be found.
  const Case cases[] = {
      {kStart, true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -", false},   // castling differs
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", false},  // side differs
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq -", false},   // a square differs
      {kAfterE4, false},                                                // en passant differs
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", true},
  };
  for (const Case& c : cases) EXPECT_EQ(lookUp(book, c.fen) != Move(), c.found) << c.fen;
}

TEST_F(BookFile, CountsThatDoNotFitTheFileReadOnlyWholeEntries) {
  struct Case {
    const char* name;
    std::int32_t count;
    int entriesWritten;
    int extraBytes;  // a partial entry after the whole ones
    int expected;
  };
  // The entries read are limited by the count as well as by the whole entries present. With a
  // count of 3, two entries and 70 more bytes, the file has 344 bytes where 409 are needed, so two
  // are read. The 134 bytes of the last case are one short of an entry.
  const Case cases[] = {
      {"zero", 0, 1, 0, 0},
      {"negative", -5, 1, 0, 0},
      {"fewer than the file holds", 1, 2, 0, 1},
      {"short by one entry and a half", 3, 2, 70, 2},
      {"far beyond the file", INT32_MAX, 1, 0, 1},
      {"only a partial entry", 1, 0, 134, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes;
    put32(bytes, static_cast<std::uint32_t>(c.count));
    for (int i = 0; i < c.entriesWritten; ++i) putEntry(bytes, kStart, E2E4);
    for (int i = 0; i < c.extraBytes; ++i) bytes.push_back(0);
    OpeningBook book;
    // A wrong count is not a failure to load: the call returns true and the number of positions
    // tells what was read.
    EXPECT_TRUE(book.load(write(bytes)));
    EXPECT_EQ(book.positionCount(), c.expected);
  }
}

TEST_F(BookFile, TooShortForTheCountLoadsNothing) {
  OpeningBook book;
  // An empty file and one of two bytes both end before the four-byte count does, so there is no
  // count to go by.
  EXPECT_TRUE(book.load(write({})));
  EXPECT_TRUE(book.load(write({1, 0})));
  EXPECT_EQ(book.positionCount(), 0);
}

TEST_F(BookFile, TheLengthGivenOnlyMakesRoom) {
  std::vector<unsigned char> bytes;
  put32(bytes, 3);
  putEntry(bytes, kAfterE4, E7E5);
  putEntry(bytes, kStart, E2E4);
  putEntry(bytes, kStart, D2D4);
  // The stream holds 409 bytes, and the lengths tried are 0, 409, 204 and about a million million.
  // The result must come from what the stream yields: trusting a small length would lose entries,
  // and reserving the largest outright could exhaust memory.
  for (const std::uint64_t length : {std::uint64_t{0}, std::uint64_t{bytes.size()},
                                     std::uint64_t{bytes.size() / 2}, std::uint64_t{1} << 40}) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    OpeningBook book;
    book.load(in, length);
    EXPECT_EQ(book.positionCount(), 3) << length;
    EXPECT_EQ(lookUp(book, kStart), Move(E2E4)) << length;
    EXPECT_EQ(lookUp(book, kAfterE4), Move(E7E5)) << length;
  }
}

TEST_F(BookFile, LoadingAgainAppends) {
  std::vector<unsigned char> first, second;
  put32(first, 1);
  putEntry(first, kStart, D2D4);
  put32(second, 1);
  putEntry(second, kStart, E2E4);
  OpeningBook book;
  ASSERT_TRUE(book.load(write(first)));
  // The second file's entries go after the first's, so d2d4 from the first file still answers
  // although e2e4 is now stored for the same position.
  ASSERT_TRUE(book.load(write(second)));
  EXPECT_EQ(book.positionCount(), 2);
  EXPECT_EQ(lookUp(book, kStart), Move(D2D4));
}

// The lookup as a plain scan of the file's entries in order, the first match
// answering: what the index must give for every position.
Move scanFile(const std::vector<unsigned char>& bytes, const Board& board, int side) {
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
  };
  const auto count = static_cast<std::int32_t>(word(0));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::size_t at =
        bookfile::CountBytes + static_cast<std::size_t>(i) * bookfile::EntryBytes;
    // The whole entry must fit before any of its bytes is read; a count that is too large stops
    // here.
    if (at + bookfile::EntryBytes > bytes.size()) break;
    // Bytes are read as signed, so a negative board field that was stored through an unsigned char
    // compares equal again.
    const auto byte = [&](int offset) { return static_cast<std::int8_t>(bytes[at + offset]); };
    if (byte(bookfile::SideOffset) != side ||
        byte(bookfile::CastlingOffset) != board.castlingRights ||
        byte(bookfile::EnPassantOffset) != board.epSquare)
      continue;
    bool same = true;
    // Only squares on the board are compared, since the others hold random filler in this test.
    // The loop ends at the first difference.
    for (int sq = 0; sq < 128 && same; ++sq)
      if (onBoard(sq)) same = byte(sq) == (board.isEmpty(sq) ? 0 : board.codeAt(sq));
    if (same) return Move(word(at + bookfile::MoveOffset));
  }
  return Move();
}

TEST_F(BookFile, EveryLookupGivesWhatAScanOfTheFileGives) {
  // Random games from the start: early positions come again and again with other
  // moves (and other off-board filler), so which entry is first matters; between
  // them, entries of random bytes that match nothing the board can hold.
  constexpr int Games = 400;
  constexpr int MaxPlies = 16;
  constexpr int PliesPastTheBook = 4;
  // The fixed seed makes every run build the same games, so a failure can be repeated.
  std::mt19937 rng(2026);
  std::vector<unsigned char> bytes;
  // This holds the place of the count, which is known only after the games are generated.
  put32(bytes, 0);
  std::uint32_t entries = 0;
  std::vector<std::vector<Move>> games;
  const auto play = [&](Board& board, Move m) {
    board.makeMove(m);
    board.toggleSide();
  };
  // Gives an empty Move when there is no legal one, in mate or stalemate, and the callers end
  // their line there. It also avoids a remainder by zero.
  const auto randomMove = [&](Board& board) {
    MoveList legal;
    board.legalMoves(board.sideToMove, legal);
    return legal.count == 0 ? Move()
                            : legal[static_cast<int>(rng() % static_cast<unsigned>(legal.count))];
  };
  for (int game = 0; game < Games; ++game) {
    Board board;
    ASSERT_EQ(board.setFromFen(kStart), FenOk);
    games.emplace_back();
    // A game has from 1 to 16 plies, so many lines share their early positions while their ends
    // differ.
    for (int ply = 1 + static_cast<int>(rng() % MaxPlies); ply > 0; --ply) {
      const Move m = randomMove(board);
      if (!m) break;
      for (int sq = 0; sq < 128; ++sq)
        bytes.push_back(onBoard(sq)
                            ? static_cast<unsigned char>(board.isEmpty(sq) ? 0 : board.codeAt(sq))
                            : static_cast<unsigned char>(rng()));
      // The entry describes the board before the move is played. Calling play earlier would store
      // the move with the position it leads to.
      bytes.push_back(static_cast<unsigned char>(board.sideToMove));
      bytes.push_back(static_cast<unsigned char>(board.castlingRights));
      bytes.push_back(static_cast<unsigned char>(board.epSquare));
      put32(bytes, m.word());
      ++entries;
      games.back().push_back(m);
      play(board, m);
    }
    for (int i = 0; i < bookfile::EntryBytes; ++i)
      bytes.push_back(static_cast<unsigned char>(rng()));
    ++entries;
  }
  // Fills in the real count, low byte first. It has to happen before the file is written, and
  // scanFile reads the same patched bytes.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(entries >> (8 * i));
  OpeningBook book;
  ASSERT_TRUE(book.load(write(bytes)));
  ASSERT_EQ(book.positionCount(), static_cast<int>(entries));

  // Along every book game and a few plies past its end, for either side to move.
  int probes = 0, found = 0;
  for (const std::vector<Move>& line : games) {
    Board board;
    ASSERT_EQ(board.setFromFen(kStart), FenOk);
    for (std::size_t ply = 0; ply < line.size() + PliesPastTheBook; ++ply) {
      // The side is passed apart from the board, so the same squares are also asked for the player
      // not on move, which usually finds nothing.
      for (const int side : {board.sideToMove, opponentOf(board.sideToMove)}) {
        const Move expected = scanFile(bytes, board, side);
        ASSERT_EQ(book.lookup(board, side), expected) << board.toFen() << " side " << side;
        ++probes;
        found += expected ? 1 : 0;
      }
      // Past the recorded line the game goes on with random moves, reaching positions that the
      // book may or may not hold.
      const Move m = ply < line.size() ? line[ply] : randomMove(board);
      if (!m) break;
      play(board, m);
    }
  }
  // Both answers were met often.
  EXPECT_GT(found, probes / 4);
  EXPECT_LT(found, probes / 2);
}

TEST_F(BookFile, ALegalBookMoveIsTheGeneratorsWord) {
  // The stored word lacks the double-push flag: the generator's word is played.
  std::vector<unsigned char> bytes;
  put32(bytes, 1);
  putEntry(bytes, kStart, E2E4 & ~MoveDoublePush);
  Board board;
  ASSERT_EQ(board.setFromFen(kStart), FenOk);
  OpeningBook book;
  ASSERT_TRUE(book.load(write(bytes)));
  // The result equals the full E2E4, flag included, so the stored word serves to pick out a
  // generated move and is not handed back as it stands.
  EXPECT_EQ(book.legalMove(board), Move(E2E4));
  ASSERT_EQ(board.setFromFen(kAfterE4), FenOk);
  EXPECT_EQ(book.legalMove(board), Move());  // not in the book
}

TEST_F(BookFile, AWordThatIsNoLegalMoveGivesNone) {
  struct Case {
    const char* name;
    const char* fen;
    std::uint32_t move;
  };
  // The words fail in different ways: e3 is empty in the first, a knight on e3 blocks the double
  // push in the second, and in the third the bishop on e2 leaves the file between its king on e1
  // and the rook on e7.
  const Case cases[] = {
      {"no piece on from", kStart, 0x24 | 0x24 << 8 | 1 << 20},
      {"blocked pawn", "r1bqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR w KQkq -", E2E4},
      // The bishop is pinned to its king by the rook.
      {"leaves the king in check", "4k3/4r3/8/8/8/8/4B3/4K3 w - -", 0x25 | 0x14 << 8 | 2 << 20},
      {"wrong promotion piece", "4k3/1P6/8/8/8/8/8/4K3 w - -",
       0x71 | 0x61 << 8 | 1 << 20 | 7u << 25 | MovePromotion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes;
    put32(bytes, 1);
    putEntry(bytes, c.fen, c.move);
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk);
    OpeningBook book;
    ASSERT_TRUE(book.load(write(bytes)));
    // Shows first that the entry is found, so the empty answer below comes from the legality check
    // and not from a missed lookup.
    ASSERT_NE(book.lookup(board, board.sideToMove), Move());
    EXPECT_EQ(book.legalMove(board), Move());
  }
}

TEST_F(BookFile, BookProbeLeavesTheTableOrderAlone) {
  // After cxb5 the b5 pawn's entry is free; trying dxe4 on the game board would
  // bring the e4 pawn back into that lower entry.
  Board board;
  ASSERT_EQ(board.setFromFen("4k3/8/8/1p1p4/2P1P3/8/8/4K3 w - -"), FenOk);
  MoveList moves;
  board.legalMoves(White, moves);
  Move capture;
  // Square 0x41 is b5. White can also capture on d5, so the target has to be checked and not just
  // that something is taken.
  for (Move m : moves)
    if (m.captured() != 0 && m.to() == 0x41) capture = m;
  ASSERT_TRUE(capture);
  board.makeMove(capture);
  board.toggleSide();

  std::vector<unsigned char> bytes;
  put32(bytes, 1);
  putEntry(bytes, "4k3/8/8/1P1p4/4P3/8/8/4K3 b - -", 0x64 | 0x74 << 8 | 14 << 20);  // e8e7
  OpeningBook book;
  ASSERT_TRUE(book.load(write(bytes)));
  // The copy is taken after the capture and before the probe, so any difference comes from the
  // probe alone.
  const Board before = board;
  // The origin is in the high byte and the target in the low one: 0x74 is e8 and 0x64 is e7.
  EXPECT_EQ(book.legalMove(board).fromTo(), 0x7464);
  for (int e = 0; e < PieceSlots; ++e) {
    EXPECT_EQ(board.pieces[e].code, before.pieces[e].code) << e;
    // The square is compared only for entries in use; a free entry has no piece whose square could
    // matter.
    if (board.pieces[e].code != 0) {
      EXPECT_EQ(board.pieces[e].square, before.pieces[e].square) << e;
    }
  }
}

}  // namespace
}  // namespace corvane
