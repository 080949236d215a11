// Polyglot opening books (.bin): 16-byte big-endian entries of key, move, weight
// and learn value, sorted by the standard 64-bit position key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

// The standard key of the position with side to move. The en-passant file
// counts only when a pawn of side stands beside the pawn that just stepped.
std::uint64_t polyglotKey(const Board& board, int side);

struct PolyglotEntry {
  std::uint64_t key = 0;
  std::uint16_t move = 0;
  std::uint16_t weight = 0;
  std::uint32_t learn = 0;
};

constexpr std::size_t PolyglotEntryBytes = 16;
// Entries read from one book at most (64 MiB of file); the rest is not read.
constexpr std::size_t MaxPolyglotEntries = std::size_t{1} << 22;

struct PolyglotRead {
  std::vector<PolyglotEntry> entries;  // sorted by key, file order within a key
  bool truncated = false;              // more than MaxPolyglotEntries
  std::size_t trailingBytes = 0;       // a last, incomplete entry
};
PolyglotRead readPolyglotBook(std::istream& in);

// The legal move of side that a Polyglot move names (from, to and promotion;
// castling written as the king taking its own rook), or 0; moves holds the
// pseudo-legal moves of side in the position on board.
Move fromPolyglotMove(std::uint16_t move, Board& board, int side, const MoveList& moves);

// Receives each move of the book met on the walk, in the position it belongs to.
class PolyglotVisitor {
 public:
  virtual ~PolyglotVisitor() = default;
  virtual void move(const Board& board, int side, Move move, int ply, std::uint32_t weight) = 0;
};

struct PolyglotWalk {
  std::size_t positions = 0;    // positions reached that the book holds moves for
  std::size_t unusedMoves = 0;  // entries whose move is not legal where the walk met them
};

// Walks the book (entries sorted by key, as readPolyglotBook gives them) from
// the start position, breadth first so that each position is
// met at its shallowest ply, following every move of positive weight, and tells
// visitor the moves of every position reached before maxPlies.
PolyglotWalk walkPolyglotBook(const std::vector<PolyglotEntry>& entries, int maxPlies,
                              PolyglotVisitor& visitor);

}  // namespace corvane
