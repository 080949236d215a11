// The attack test by rays from the square, in its general form: for a side that is
// neither colour (inCheck(-1) asks it) every piece counts as an enemy and no pawn
// attacks. The fast test in board.h covers the two real colours.
#include "board/board.h"

namespace corvane {

int Board::isAttackedByAnyColour(int s, int side) const {
  if (s < 0 || s >= 128) return 0;  // no such square: nothing attacks it
  const auto enemy = [&](int code) { return code != 0 && pieceColour(code) != side; };
  for (int j : boardtables::KnightJumps) {
    const int t = s + j;
    if (onBoard(t) && enemy(squares[t].code) && pieceType(squares[t].code) == Knight) return 1;
  }
  constexpr int Directions[] = {-1, 15, 16, 17, 1, -15, -16, -17};
  for (int d : Directions) {
    for (int t = s + d, distance = 1; onBoard(t); t += d, ++distance) {
      const int code = squares[t].code;
      if (code == 0) continue;
      if (!enemy(code)) break;
      const int type = pieceType(code);
      const bool straight = d == -1 || d == 1 || d == 16 || d == -16;
      if (straight ? (type == Queen || type == Rook) : (type == Queen || type == Bishop)) return 1;
      if (distance == 1 && type == King) return 1;
      // Pawn attacks count only against the two real colours.
      if (distance == 1 && type == Pawn && !straight &&
          ((d > 0 && side == White) || (d < 0 && side == Black))) {
        return 1;
      }
      break;
    }
  }
  return 0;
}

}  // namespace corvane
