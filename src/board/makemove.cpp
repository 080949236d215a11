// The rare move kinds (castling, en passant) and the debug-build consistency check;
// the common path is inline in board.h.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"

namespace corvane {

// The target must be empty: a piece standing there would lose its square slot yet keep its table
// entry and its bits. Given that, one XOR clears the origin's bit and sets the target's.
void Board::shiftPiece(int from, int to) {
  const SquareSlot slot = squares[from];
  pieces[slot.entry].square = to;
  squares[to] = slot;
  squares[from] = SquareSlot{};
  const std::uint64_t both = boardtables::squareBit(from) | boardtables::squareBit(to);
  typeSquares[pieceColourIndex(slot.code)][slot.code & 7] ^= both;
  typeSquares[pieceColourIndex(slot.code)][AllTypes] ^= both;
}

void Board::makeSpecial(Move m, int black) {
  epSquare = 0;
  if (m.isEnPassant()) {
    const int to = m.to();
    const int from = m.from();
    shiftPiece(from, to);
    // The captured pawn is one rank short of the target, not on it: for white's e5xd6, to is 83
    // and the victim stands on 67, d5.
    const int behind = black ? to + 16 : to - 16;
    const int victim = squares[behind].entry;
    pieces[victim].code = 0;
    // Without its live bit the entry is skipped by generateMoves, while the other entries keep
    // their indices.
    liveEntries[black ^ 1] &= ~(1u << victim);
    typeSquares[black ^ 1][Pawn] ^= boardtables::squareBit(behind);
    typeSquares[black ^ 1][AllTypes] ^= boardtables::squareBit(behind);
    squares[behind] = SquareSlot{};
    return;
  }
  const CastlingRule& rule = castlingRuleOf(m, black);
  shiftPiece(rule.kingFrom, rule.kingTo);
  shiftPiece(rule.rookFrom, rule.rookTo);
  castlingRights &= ~castlingRightsOf(black);
}

// Puts back pieces only: epSquare and castlingRights, which makeSpecial changed, are not restored
// here.
void Board::unmakeSpecial(Move m, int black) {
  if (m.isEnPassant()) {
    const int to = m.to();
    const int from = m.from();
    shiftPiece(to, from);
    restorePiece(Pawn | (black ? White : Black), black ? to + 16 : to - 16);
    return;
  }
  const CastlingRule& rule = castlingRuleOf(m, black);
  shiftPiece(rule.kingTo, rule.kingFrom);
  shiftPiece(rule.rookTo, rule.rookFrom);
}

// An empty string from consistencyError means no fault was found; otherwise the process aborts.
void Board::checkOrDie(const char* where) const {
  const std::string error = consistencyError();
  if (error.empty()) return;
  std::fprintf(stderr, "board inconsistent after %s: %s\n", where, error.c_str());
  std::abort();
}

}  // namespace corvane
