// The rare move kinds (castling, en passant) and the debug-build consistency check;
// the common path is inline in board.h.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"

namespace corvane {

namespace {

// Castling's fixed squares, relative to the king's home rank.
constexpr int KingHome = 4;
constexpr int KingsideKing = 6, KingsideRookFrom = 7, KingsideRookTo = 5;
constexpr int QueensideKing = 2, QueensideRookFrom = 0, QueensideRookTo = 3;

}  // namespace

void Board::shiftPiece(int from, int to) {
  const SquareSlot slot = squares[from];
  pieces[slot.entry].square = to;
  squares[to] = slot;
  squares[from] = SquareSlot{};
  const std::uint64_t both = boardtables::squareBit(from) | boardtables::squareBit(to);
  typeSquares[(slot.code >> 5) & 1][slot.code & 7] ^= both;
  typeSquares[(slot.code >> 5) & 1][AllTypes] ^= both;
}

void Board::makeSpecial(Move m, int black) {
  epSquare = 0;
  if (m.isEnPassant()) {
    const int to = m.to();
    const int from = m.from();
    shiftPiece(from, to);
    const int behind = black ? to + 16 : to - 16;
    const int victim = squares[behind].entry;
    pieces[victim].code = 0;
    liveEntries[black ^ 1] &= ~(1u << victim);
    typeSquares[black ^ 1][Pawn] ^= boardtables::squareBit(behind);
    typeSquares[black ^ 1][AllTypes] ^= boardtables::squareBit(behind);
    squares[behind] = SquareSlot{};
    return;
  }
  const int home = black ? sq::a8 : sq::a1;
  if (m.isCastleKingside()) {
    shiftPiece(home + KingHome, home + KingsideKing);
    shiftPiece(home + KingsideRookFrom, home + KingsideRookTo);
  } else {
    shiftPiece(home + KingHome, home + QueensideKing);
    shiftPiece(home + QueensideRookFrom, home + QueensideRookTo);
  }
  castlingRights &= black ? ~(BlackKingside | BlackQueenside) : ~(WhiteKingside | WhiteQueenside);
}

void Board::unmakeSpecial(Move m, int black) {
  if (m.isEnPassant()) {
    const int to = m.to();
    const int from = m.from();
    shiftPiece(to, from);
    restorePiece(Pawn | (black ? White : Black), black ? to + 16 : to - 16);
    return;
  }
  const int home = black ? sq::a8 : sq::a1;
  if (m.isCastleKingside()) {
    shiftPiece(home + KingsideKing, home + KingHome);
    shiftPiece(home + KingsideRookTo, home + KingsideRookFrom);
  } else {
    shiftPiece(home + QueensideKing, home + KingHome);
    shiftPiece(home + QueensideRookTo, home + QueensideRookFrom);
  }
}

void Board::checkOrDie(const char* where) const {
  const std::string error = consistencyError();
  if (error.empty()) return;
  std::fprintf(stderr, "board inconsistent after %s: %s\n", where, error.c_str());
  std::abort();
}

}  // namespace corvane
