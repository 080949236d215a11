// The one castling table: for each colour and wing, the right it needs, the
// move's flag, where king and rook stand before and after, the squares between
// them that must be empty and the king's squares that must not be attacked.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace corvane {

// Wings, in the order generation tries them.
constexpr int Queenside = 0;
constexpr int Kingside = 1;

struct CastlingRule {
  int right;           // its bit in castlingRights
  std::uint32_t flag;  // MoveCastleKingside or MoveCastleQueenside
  char letter;         // the right's letter in FEN
  int kingFrom;
  int kingTo;
  int rookFrom;
  int rookTo;
  int emptyCount;
  int mustBeEmpty[3];  // between king and rook, the first emptyCount
  int mustBeSafe[3];   // the king's square, the one it passes, the one it lands on
};

namespace castlingtable {
constexpr CastlingRule rule(int colourIndex, int wing) {
  const int king = (colourIndex == 0 ? sq::a1 : sq::a8) + 4;
  const bool kingside = wing == Kingside;
  const int towardsRook = kingside ? 1 : -1;
  const char letter = kingside ? 'K' : 'Q';
  return {(kingside ? WhiteKingside : WhiteQueenside) << (2 * colourIndex),
          kingside ? MoveCastleKingside : MoveCastleQueenside,
          static_cast<char>(colourIndex == 0 ? letter : letter - 'A' + 'a'),
          king,
          king + 2 * towardsRook,
          kingside ? king + 3 : king - 4,
          king + towardsRook,
          kingside ? 2 : 3,
          {king + towardsRook, king + 2 * towardsRook, king + 3 * towardsRook},
          {king, king + towardsRook, king + 2 * towardsRook}};
}
}  // namespace castlingtable

// By colour index (0 white, 1 black) and wing.
inline constexpr CastlingRule CastlingRules[2][2] = {
    {castlingtable::rule(0, Queenside), castlingtable::rule(0, Kingside)},
    {castlingtable::rule(1, Queenside), castlingtable::rule(1, Kingside)},
};

// Both rights of the colour of this index.
constexpr int castlingRightsOf(int colourIndex) {
  return CastlingRules[colourIndex][Kingside].right | CastlingRules[colourIndex][Queenside].right;
}

// The rule of a castling move of the colour of this index.
constexpr const CastlingRule& castlingRuleOf(Move m, int colourIndex) {
  return CastlingRules[colourIndex][m.isCastleKingside() ? Kingside : Queenside];
}

}  // namespace corvane
