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

void Board::makeSpecial(std::uint32_t w, int black) {
  const auto shift = [this](int a, int b) {
    const SquareSlot slot = squares[a];
    pieces[slot.entry].square = b;
    squares[b] = slot;
    squares[a] = SquareSlot{};
  };
  epSquare = 0;
  if (w & MoveEnPassant) {
    const int to = w & 0xFF;
    const int from = (w >> 8) & 0xFF;
    shift(from, to);
    const int behind = black ? to + 16 : to - 16;
    const int victim = squares[behind].entry;
    pieces[victim].code = 0;
    liveEntries[black ^ 1] &= ~(1u << victim);
    squares[behind] = SquareSlot{};
    return;
  }
  const int home = black ? sq::a8 : sq::a1;
  if (w & MoveCastleKingside) {
    shift(home + KingHome, home + KingsideKing);
    shift(home + KingsideRookFrom, home + KingsideRookTo);
  } else {
    shift(home + KingHome, home + QueensideKing);
    shift(home + QueensideRookFrom, home + QueensideRookTo);
  }
  castlingRights &= black ? ~(BlackKingside | BlackQueenside) : ~(WhiteKingside | WhiteQueenside);
}

void Board::unmakeSpecial(std::uint32_t w, int black) {
  const auto shift = [this](int a, int b) {
    const SquareSlot slot = squares[a];
    pieces[slot.entry].square = b;
    squares[b] = slot;
    squares[a] = SquareSlot{};
  };
  if (w & MoveEnPassant) {
    const int to = w & 0xFF;
    const int from = (w >> 8) & 0xFF;
    shift(to, from);
    restorePiece(Pawn | (black ? White : Black), black ? to + 16 : to - 16);
    return;
  }
  const int home = black ? sq::a8 : sq::a1;
  if (w & MoveCastleKingside) {
    shift(home + KingsideKing, home + KingHome);
    shift(home + KingsideRookTo, home + KingsideRookFrom);
  } else {
    shift(home + QueensideKing, home + KingHome);
    shift(home + QueensideRookTo, home + QueensideRookFrom);
  }
}

void Board::checkOrDie(const char* where) const {
  const std::string error = consistencyError();
  if (error.empty()) return;
  std::fprintf(stderr, "board inconsistent after %s: %s\n", where, error.c_str());
  std::abort();
}

}  // namespace corvane
