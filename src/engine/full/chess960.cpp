/*
 * Turns start numbers into Chess960 back ranks and FENs, and translates moves to and from the
 * plain form, where castling can be written as the king taking its own rook. legalMoveOf reverses
 * plainMoveIn by running it over the legal moves, so a move must be read with the same
 * kingTakesRook it was written with.
 */
#include "engine/full/chess960.h"

namespace corvane::full {

namespace {

constexpr int square0x88(int s) { return (s & 7) + 16 * (s >> 3); }

}  // namespace

std::array<int, 8> chess960BackRank(int n) {
  std::array<int, 8> rank{};
  // The bishops on a light and a dark square, the queen and the knights on
  // the free squares counted from a, the rooks and king on the last three.
  const auto place = [&rank](int type, int nth) {
    for (int file = 0; file < 8; ++file) {
      // 0 marks a free file. nth drops only on free files, since the first test fails on the
      // others.
      if (rank[static_cast<std::size_t>(file)] == 0 && nth-- == 0) {
        rank[static_cast<std::size_t>(file)] = type;
        return;
      }
    }
  };
  // The second remainder brings negatives into range: -1 becomes Chess960Starts - 1.
  n = ((n % Chess960Starts) + Chess960Starts) % Chess960Starts;
  // For example, 518 puts bishops on f and c and leaves 32: the queen takes the third free file,
  // d, and knight pair 5 fills b and g, giving RNBQKBNR.
  rank[static_cast<std::size_t>(2 * (n % 4) + 1)] = Bishop;
  n /= 4;
  rank[static_cast<std::size_t>(2 * (n % 4))] = Bishop;
  n /= 4;
  place(Queen, n % 6);
  n /= 6;
  // The knights' ten placements on the five squares left.
  constexpr int Knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                  {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // The higher index goes first: placing the lower one would shift the free files it counts.
  place(Knight, Knights[n][1]);
  place(Knight, Knights[n][0]);
  place(Rook, 0);
  place(King, 0);
  place(Rook, 0);
  return rank;
}

std::string chess960StartFen(int white, int black) {
  std::string whites, blacks;
  for (const int type : chess960BackRank(white)) whites += pieceLetter(type);
  for (const int type : chess960BackRank(black))
    blacks += static_cast<char>(pieceLetter(type) - 'A' + 'a');
  return blacks + "/pppppppp/8/8/8/8/PPPPPPPP/" + whites + " w KQkq - 0 1";
}

PlainMove plainMoveIn(const Position& pos, Move m, bool kingTakesRook) {
  if (m.isNone()) return PlainMove();
  int to = m.to();
  if (m.kind() == CastlingMove && kingTakesRook) {
    const int colour = m.from() < 8 ? WhiteSide : BlackSide;
    // A king target on file 6 (g) selects the kingside right, any other the queenside; that
    // right's rook square becomes the target.
    to = pos.castlingRook(castlingRightOf(colour, fileOfBit(m.to()) == 6));
  }
  return {static_cast<std::uint8_t>(square0x88(m.from())),
          static_cast<std::uint8_t>(square0x88(to)),
          static_cast<std::uint8_t>(m.kind() == PromotionMove ? m.promoted() : NoPiece)};
}

Move legalMoveOf(const Position& pos, PlainMove m, bool kingTakesRook) {
  MoveList legal;
  pos.generateLegal(legal);
  for (int i = 0; i < legal.count; ++i) {
    if (plainMoveIn(pos, legal.moves[i], kingTakesRook) == m) return legal.moves[i];
  }
  return Move();
}

}  // namespace corvane::full
