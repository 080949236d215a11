// The opening book: positions in file order, each with the move to play.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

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

struct BookEntry {
  std::unique_ptr<BookEntry> next;
  std::int8_t squares[128] = {};  // piece code per 0x88 square; off-board bytes unused
  std::int8_t side = 0;
  std::int8_t castling = 0;
  std::int8_t enPassant = 0;
  Move move;
};

class OpeningBook {
 public:
  OpeningBook() = default;
  ~OpeningBook();
  OpeningBook(const OpeningBook&) = delete;
  OpeningBook& operator=(const OpeningBook&) = delete;

  // Appends the entries of the file; false when it cannot be opened.
  bool load(const std::string& fileName);
  // Appends the entries read from the stream.
  void load(std::istream& in);
  // The first matching entry's move, or the word 0 when the position is not in the book.
  Move lookup(const Board& board, int side) const;
  int positionCount() const;
  // "Book Report", the rule and the count; no line end at its end.
  std::string report() const;

 private:
  std::unique_ptr<BookEntry> first;
  BookEntry* last = nullptr;
};

}  // namespace corvane
