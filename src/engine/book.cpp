#include "engine/book.h"

#include <fstream>
#include <string>

namespace corvane {

using namespace bookfile;

namespace {

std::uint32_t littleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Reads exactly size bytes; false on a short read.
bool readBytes(std::istream& in, unsigned char* buffer, int size) {
  in.read(reinterpret_cast<char*>(buffer), size);
  return in.gcount() == size;
}

}  // namespace

OpeningBook::~OpeningBook() {
  // Unlink one by one: letting the chain of owners destroy itself would recurse
  // once per entry.
  while (first) first = std::move(first->next);
}

bool OpeningBook::load(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in.is_open()) return false;
  load(in);
  return true;
}

void OpeningBook::load(std::istream& in) {
  unsigned char header[CountBytes];
  if (!readBytes(in, header, CountBytes)) return;
  const auto count = static_cast<std::int32_t>(littleEndian32(header));
  // Entries are read one at a time and the count is only an upper bound: a file
  // shorter than it claims ends the book at its last whole entry, and nothing is
  // reserved for entries that are not there.
  unsigned char buffer[EntryBytes];
  for (std::int32_t i = 0; i < count && readBytes(in, buffer, EntryBytes); ++i) {
    auto entry = std::make_unique<BookEntry>();
    for (int sq = 0; sq < ImageBytes; ++sq)
      if (onBoard(sq)) entry->squares[sq] = static_cast<std::int8_t>(buffer[sq]);
    entry->side = static_cast<std::int8_t>(buffer[SideOffset]);
    entry->castling = static_cast<std::int8_t>(buffer[CastlingOffset]);
    entry->enPassant = static_cast<std::int8_t>(buffer[EnPassantOffset]);
    entry->move = Move(littleEndian32(buffer + MoveOffset));
    BookEntry* added = entry.get();
    if (last == nullptr) {
      first = std::move(entry);
    } else {
      last->next = std::move(entry);
    }
    last = added;
  }
}

Move OpeningBook::lookup(const Board& board, int side) const {
  for (const BookEntry* entry = first.get(); entry != nullptr; entry = entry->next.get()) {
    if (entry->side != side || entry->castling != board.castlingRights ||
        entry->enPassant != board.epSquare)
      continue;
    bool same = true;
    for (int sq = 0; sq < 128 && same; ++sq) {
      if (!onBoard(sq)) continue;
      const int code = board.isEmpty(sq) ? 0 : board.codeAt(sq);
      same = entry->squares[sq] == code;
    }
    if (same) return entry->move;
  }
  return Move();
}

int OpeningBook::positionCount() const {
  int count = 0;
  for (const BookEntry* entry = first.get(); entry != nullptr; entry = entry->next.get()) ++count;
  return count;
}

std::string OpeningBook::report() const {
  return "Book Report\n-----------\nNumber of Positions (Both colors): " +
         std::to_string(positionCount());
}

}  // namespace corvane
