// Piece-by-piece editing: keeps both views in step, checks nothing about the whole.
#include "board/board.h"

namespace corvane {

bool Board::addPiece(int type, int square) {
  if (type < Pawn || type > King || square < 0 || square >= 128 || !onBoard(square)) return false;
  if (sideToMove != White && sideToMove != Black) return false;
  // Chosen before the square is emptied, so a full table refuses even a replacement and leaves the
  // old piece standing. With entries 0 to 4 live, replacing the piece of entry 2 uses entry 5 and
  // frees 2.
  const int entry = firstFreeEntry();
  if (entry == NoEntry) return false;
  emptySquare(square);
  // A reference left on a removed king's entry must not come to name another piece.
  if (whiteKing == entry) whiteKing = NoEntry;
  if (blackKing == entry) blackKing = NoEntry;
  placeAt(entry, type + sideToMove, square);
  if (type == King) (sideToMove == Black ? blackKing : whiteKing) = entry;
  return true;
}

// King references are left alone, so kingSquare keeps reading the freed entry's old square until
// addPiece or repairSetUp changes the reference.
bool Board::emptySquare(int square) {
  if (square < 0 || square >= 128 || !onBoard(square)) return false;
  const int entry = squares[square].entry;
  if (entry == NoEntry) return false;
  const int code = squares[square].code;
  pieces[entry].code = 0;
  liveEntries[pieceColourIndex(code)] &= ~(1u << entry);
  typeSquares[pieceColourIndex(code)][code & 7] &= ~boardtables::squareBit(square);
  typeSquares[pieceColourIndex(code)][AllTypes] &= ~boardtables::squareBit(square);
  squares[square] = SquareSlot{};
  return true;
}

void Board::clearCaches() {
  liveEntries[0] = liveEntries[1] = 0;
  for (auto& colour : typeSquares) {
    for (std::uint64_t& set : colour) set = 0;
  }
}

// Castling rights, side to move, king references and the en-passant square survive.
void Board::clearBoard() {
  for (SquareSlot& slot : squares) slot = SquareSlot{};
  for (int e = 0; e < PieceSlots; ++e) pieces[e].code = 0;
  clearCaches();
}

// Compares codes, not entries, so the same pieces in another table order count as equal.
bool Board::samePlacement(const Board& other) const {
  for (int square = 0; square < 128; ++square) {
    if (onBoard(square) && squares[square].code != other.squares[square].code) return false;
  }
  return true;
}

void Board::finishEditing(int side) {
  castlingRights &= ~AllCastlingRights;
  setSideToMove(side);
  // Leaves epSquare as it is, hence the separate call after it.
  repairSetUp();
  dropStaleEnPassant();
}

}  // namespace corvane
