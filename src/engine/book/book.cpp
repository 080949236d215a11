/*
 * Reads book files into memory and answers which move, if any, they give for a position. Loading
 * turns each file entry into a packed 64-square position and hands it to add, which keeps it only
 * if slotFor finds no equal one. Lookup packs the board the same way, so both must agree on square
 * order and byte values or nothing matches. The table stores indexes into the entry vector, so
 * entries must not be reordered or removed. Later loads append, and a position keeps the move it
 * was first given.
 */
#include "engine/book/book.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace corvane {

using namespace bookfile;

namespace {

constexpr int BoardSide = 8;
// The table is kept at most half full, so a probe ends within a few slots.
constexpr std::size_t MaxLoad = 2;
// A power of two, and doubling keeps it one: probes wrap with size - 1 as a mask and depend on
// this.
constexpr std::size_t MinTableSlots = 64;

std::uint32_t littleEndian32(const unsigned char* bytes) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more moved up 24 bits would
  // not fit an int.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Entries read from the file at a time.
constexpr int ChunkEntries = 512;

// Reads exactly size bytes; false on a short read.
bool readBytes(std::istream& in, unsigned char* buffer, int size) {
  in.read(reinterpret_cast<char*>(buffer), size);
  return in.gcount() == size;
}

// A mix of the position's bytes; any bit of them moves the slot.
std::uint32_t hashOf(const BookPosition& position) {
  constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15;
  // Going through uint8_t stops a negative value from sign-extending over its neighbours: -1 fills
  // just its own eight bits.
  std::uint64_t hash =
      static_cast<std::uint8_t>(position.side) |
      static_cast<std::uint64_t>(static_cast<std::uint8_t>(position.castling)) << 8 |
      static_cast<std::uint64_t>(static_cast<std::uint8_t>(position.enPassant)) << 16;
  for (int at = 0; at < BookPosition::Squares; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, position.squares.data() + at, sizeof word);
    hash = (hash ^ word) * Multiplier;
    hash ^= hash >> 29;
  }
  // Slots are picked by the low bits, so the high half is folded into them.
  return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

}  // namespace

bool OpeningBook::load(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in.is_open()) return false;
  // With an error code file_size does not throw; an unknown size is passed on as 0, and the table
  // then grows as entries arrive.
  std::error_code unknown;
  const std::uintmax_t bytes = std::filesystem::file_size(fileName, unknown);
  load(in, unknown ? 0 : bytes);
  return true;
}

// A file of 1354 bytes that claims a million entries gets room for (1354 - 4) / 135 = 10.
void OpeningBook::load(std::istream& in, std::uint64_t bytes) {
  unsigned char header[CountBytes];
  if (!readBytes(in, header, CountBytes)) return;
  const auto count = static_cast<std::int32_t>(littleEndian32(header));
  if (count <= 0) return;
  // The count is only an upper bound: a file shorter than it claims ends the book
  // at its last whole entry, and room is made only for entries the file's bytes
  // can hold.
  if (bytes > CountBytes)
    reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count),
                                                             (bytes - CountBytes) / EntryBytes)));
  std::vector<unsigned char> chunk(static_cast<std::size_t>(ChunkEntries) * EntryBytes);
  for (std::int32_t left = count; left > 0;) {
    const int wanted = static_cast<int>(std::min<std::int32_t>(left, ChunkEntries));
    in.read(reinterpret_cast<char*>(chunk.data()), std::streamsize{wanted} * EntryBytes);
    // The division drops an entry that is cut off. With 1000 claimed and 700 present, the reads
    // give 512, then 188 of the 488 wanted, and loading stops.
    const int whole = static_cast<int>(in.gcount() / EntryBytes);
    for (int i = 0; i < whole; ++i) {
      const unsigned char* buffer = chunk.data() + static_cast<std::size_t>(i) * EntryBytes;
      Entry entry;
      // The image's off-board bytes are skipped, so they cannot make equal positions differ.
      for (int rank = 0; rank < BoardSide; ++rank)
        for (int file = 0; file < BoardSide; ++file)
          entry.position.squares[file + BoardSide * rank] =
              static_cast<std::int8_t>(buffer[makeSquare(file, rank)]);
      entry.position.side = static_cast<std::int8_t>(buffer[SideOffset]);
      entry.position.castling = static_cast<std::int8_t>(buffer[CastlingOffset]);
      entry.position.enPassant = static_cast<std::int8_t>(buffer[EnPassantOffset]);
      entry.move = Move(littleEndian32(buffer + MoveOffset));
      add(entry);
    }
    if (whole < wanted) return;
    left -= wanted;
  }
}

Move OpeningBook::legalMove(const Board& board) const {
  if (board.sideToMove != White && board.sideToMove != Black) return Move();
  const Move word = lookup(board, board.sideToMove);
  return word ? board.legalMove(plainOf(word)) : Move();
}

Move OpeningBook::lookup(const Board& board, int side) const {
  // slotFor needs a table with slots, and before the first entry there may be none.
  if (entries_.empty()) return Move();
  // Values that a stored byte cannot hold match no entry.
  const auto fits = [](int value) { return value >= INT8_MIN && value <= INT8_MAX; };
  // Narrowed to a byte, 200 would become -56 and could match a stored entry.
  if (!fits(side) || !fits(board.castlingRights) || !fits(board.epSquare)) return Move();
  BookPosition position;
  position.side = static_cast<std::int8_t>(side);
  position.castling = static_cast<std::int8_t>(board.castlingRights);
  position.enPassant = static_cast<std::int8_t>(board.epSquare);
  for (int rank = 0; rank < BoardSide; ++rank) {
    for (int file = 0; file < BoardSide; ++file) {
      const int sq = makeSquare(file, rank);
      const int code = board.isEmpty(sq) ? 0 : board.codeAt(sq);
      if (!fits(code)) return Move();
      position.squares[file + BoardSide * rank] = static_cast<std::int8_t>(code);
    }
  }
  const Slot& slot = table_[slotFor(position, hashOf(position))];
  return slot.entry == NoEntry ? Move() : entries_[slot.entry].move;
}

void OpeningBook::add(const Entry& entry) {
  ++count_;
  // Growth comes before the slot is taken, because reserve replaces the table. With 32 entries in
  // 64 slots, the next add asks for 32 more and gets 128 slots.
  if (MaxLoad * (entries_.size() + 1) > table_.size())
    reserve(std::max<std::size_t>(entries_.size(), 1));
  const std::uint32_t hash = hashOf(entry.position);
  Slot& slot = table_[slotFor(entry.position, hash)];
  if (slot.entry != NoEntry) return;  // a repeat: the earlier entry answers
  // The size before push_back is the index the new entry will have.
  slot = {static_cast<std::uint32_t>(entries_.size()), hash};
  entries_.push_back(entry);
}

// Probes linearly from the hash's own slot. The loop ends only at a match or an empty slot, so the
// table must have slots and never be full.
std::size_t OpeningBook::slotFor(const BookPosition& position, std::uint32_t hash) const {
  const std::size_t mask = table_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = table_[at];
    if (slot.entry == NoEntry || (slot.hash == hash && entries_[slot.entry].position == position))
      return at;
  }
}

void OpeningBook::reserve(std::size_t more) {
  const std::size_t entries = entries_.size() + more;
  entries_.reserve(entries);
  std::size_t size = MinTableSlots;
  while (size < MaxLoad * entries) size *= 2;
  if (size <= table_.size()) return;
  std::vector<Slot> old(size);
  old.swap(table_);
  const std::size_t mask = size - 1;
  // The stored positions all differ, so each slot moves to the first free place without a
  // comparison.
  for (const Slot& slot : old) {
    if (slot.entry == NoEntry) continue;
    std::size_t at = slot.hash & mask;
    while (table_[at].entry != NoEntry) at = (at + 1) & mask;
    table_[at] = slot;
  }
}

std::string OpeningBook::report() const {
  return "Book Report\n-----------\nNumber of Positions (Both colors): " +
         std::to_string(positionCount());
}

}  // namespace corvane
