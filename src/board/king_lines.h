// What the lines through a king say: which pieces are pinned to it, which
// squares end a check on it, and whether a move can have opened a line to it.
// The search asks these to leave plainly legal moves unmade.
#pragma once

#include <bit>
#include <cstdint>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

// Whether a piece of this type slides along lines of this step.
constexpr bool slidesAlong(int type, int step) {
  const bool diagonal = step == 15 || step == 17 || step == -15 || step == -17;
  return type == Queen || type == (diagonal ? Bishop : Rook);
}

// False only when making m (already made) cannot have left the mover's king
// attacked: the king was not in check, did not move, and the square the piece
// left opened no line to it - it shares none with the king, another piece
// stands between them, or the first piece beyond it (or the edge) is no enemy
// slider of that line. A move only adds blockers elsewhere.
inline bool mayExposeKing(const Board& board, Move m, bool inCheck, int kingSquare) {
  if (inCheck || m.moverType() == King || m.isEnPassant()) return true;
  const int from = m.from();
  const int step = boardtables::Lines.of(from, kingSquare).step;
  if (step == 0) return false;
  int s = kingSquare + step;
  for (; s != from; s += step)
    if (!board.isEmpty(s)) return false;
  for (s += step; onBoard(s); s += step) {
    if (board.isEmpty(s)) continue;
    const int code = board.codeAt(s);
    if (pieceColour(code) == m.moverColour()) return false;
    return slidesAlong(pieceType(code), step);
  }
  return false;
}

// The same answer as mayExposeKing, asked before m is made, for a move that is
// not the king's and not en passant, while the king is not in check: the square
// m leaves empties and its destination fills (it blocks the line, or takes the
// slider that stood on it).
inline bool mayExposeKingBeforeMake(const Board& board, Move m, int kingSquare) {
  const int from = m.from();
  const int step = boardtables::Lines.of(from, kingSquare).step;
  if (step == 0) return false;
  const int to = m.to();
  int s = kingSquare + step;
  for (; s != from; s += step)
    if (s == to || !board.isEmpty(s)) return false;
  for (s += step; onBoard(s); s += step) {
    if (s == to) return false;
    if (board.isEmpty(s)) continue;
    const int code = board.codeAt(s);
    if (pieceColour(code) == m.moverColour()) return false;
    return slidesAlong(pieceType(code), step);
  }
  return false;
}

// The pieces of side that stand alone between the square kingSquare and an
// enemy slider of their line: only their moves can expose that square
// (mayExposeKingBeforeMake, or the make, answers for them).
inline std::uint64_t pinnedPieces(const Board& board, int side, int kingSquare) {
  using namespace boardtables;
  const int bit = bitOfSquare(kingSquare);
  const int own = side == Black ? 1 : 0;
  std::uint64_t snipers = board.slidersOnLines(bit, own);
  const std::uint64_t occupied = board.occupied();
  std::uint64_t pinned = 0;
  for (; snipers != 0; snipers &= snipers - 1) {
    const int sniperBit = std::countr_zero(snipers);
    const int d = Lines.of(squareOfBit(sniperBit), kingSquare).direction;
    const std::uint64_t between = Masks.between(d, bit, sniperBit) & occupied;
    if (between != 0 && (between & (between - 1)) == 0) pinned |= between;
  }
  return pinned & board.typeSquares[own][Board::AllTypes];
}

// While side's king on kingSquare is in check: the squares where a move of
// another piece, not pinned, ends the check - the checking piece's square and,
// for a slider, the squares between; none in a double check.
inline std::uint64_t checkEndingSquares(const Board& board, int side, int kingSquare) {
  using namespace boardtables;
  const int bit = bitOfSquare(kingSquare);
  const int own = side == Black ? 1 : 0;
  std::uint64_t checkers = board.stepAttackers(bit, own);
  std::uint64_t blocks = 0;
  std::uint64_t sliders = board.slidersOnLines(bit, own);
  const std::uint64_t occupied = board.occupied();
  for (; sliders != 0; sliders &= sliders - 1) {
    const int sliderBit = std::countr_zero(sliders);
    const int d = Lines.of(squareOfBit(sliderBit), kingSquare).direction;
    const std::uint64_t between = Masks.between(d, bit, sliderBit);
    if ((between & occupied) != 0) continue;
    checkers |= std::uint64_t{1} << sliderBit;
    blocks |= between;
  }
  if ((checkers & (checkers - 1)) != 0) return 0;
  return checkers | blocks;
}

}  // namespace corvane
