// The opening book: positions in file order, each with the move to play, found
// through a hash table so that a lookup costs the same in a book of any size.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

// The file: a little-endian 32-bit entry count, then the entries, no padding.
namespace bookfile {
constexpr int CountBytes = 4;
constexpr int ImageBytes = 128;
constexpr int EntryBytes = ImageBytes + 3 + 4;  // image, side, castling, en passant, move
constexpr int SideOffset = ImageBytes;
constexpr int CastlingOffset = ImageBytes + 1;
constexpr int EnPassantOffset = ImageBytes + 2;
constexpr int MoveOffset = ImageBytes + 3;
}  // namespace bookfile

// A position as the book compares it: the 64 squares' piece codes (a1, b1, ...
// h8; 0 for empty), the side to move, the castling rights and the en-passant square.
struct BookPosition {
  static constexpr int Squares = 64;
  std::array<std::int8_t, Squares> squares{};
  std::int8_t side = 0;
  std::int8_t castling = 0;
  std::int8_t enPassant = 0;

  bool operator==(const BookPosition&) const = default;
};

class OpeningBook {
 public:
  // Appends the entries of the file; false when it cannot be opened.
  bool load(const std::string& fileName);
  // Appends the entries read from the stream; bytes, the stream's length when
  // known, lets the book make room for them at once.
  void load(std::istream& in, std::uint64_t bytes = 0);
  // The first matching entry's move, or the word 0 when the position is not in the book.
  Move lookup(const Board& board, int side) const;
  // The legal move of board's side to move that the book's word names (the
  // generator's word, with every flag), or the null move: not in the book, or
  // a word that is no legal move there. The board keeps its piece-table order.
  Move legalMove(const Board& board) const;
  // Every entry read, repeated positions included.
  int positionCount() const { return count_; }
  // "Book Report", the rule and the count; no line end at its end.
  std::string report() const;

 private:
  struct Entry {
    BookPosition position;
    Move move;
  };
  static constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
  // The hash beside the index: a probe compares whole positions only when they agree,
  // and growing the table needs no position.
  struct Slot {
    std::uint32_t entry = NoEntry;
    std::uint32_t hash = 0;
  };

  // The slot that holds position's entry, or the empty slot where it would go.
  std::size_t slotFor(const BookPosition& position, std::uint32_t hash) const;
  void add(const Entry& entry);
  // Room for entries more without growing; the table only ever grows.
  void reserve(std::size_t entries);

  // Only the first entry of each position: a later one could never be the first match.
  std::vector<Entry> entries_;
  // Open addressing by the position's hash, at most half full.
  std::vector<Slot> table_;
  int count_ = 0;
};

}  // namespace corvane
