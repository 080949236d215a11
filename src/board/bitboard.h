// Bitboard attack tables shared by the full search and the bulk perft: a square
// set per piece and square, sliding attacks by multiplication-shift lookup.
// Squares here are bit indices, file + 8 * rank (a1 = 0, h8 = 63), as in
// Board::typeSquares.
#pragma once

#include <bit>
#include <cstdint>

namespace corvane::bitboard {

using Bitboard = std::uint64_t;

constexpr Bitboard bitAt(int square) { return Bitboard{1} << square; }
constexpr int fileOfBit(int square) { return square & 7; }
constexpr int rankOfBit(int square) { return square >> 3; }
constexpr int lowestBit(Bitboard b) { return std::countr_zero(b); }
constexpr int bitCount(Bitboard b) { return std::popcount(b); }
// Removes and returns the lowest set square of b.
constexpr int popLowest(Bitboard& b) {
  const int s = std::countr_zero(b);
  b &= b - 1;
  return s;
}

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;
constexpr Bitboard Rank1 = 0xFFULL;
constexpr Bitboard Rank8 = Rank1 << 56;
constexpr Bitboard rankMask(int rank) { return Rank1 << (8 * rank); }

// One step of every piece in b towards north (+8) or south.
constexpr Bitboard northOne(Bitboard b) { return b << 8; }
constexpr Bitboard southOne(Bitboard b) { return b >> 8; }

// The squares pawns of a colour (0 white, 1 black) in b attack.
constexpr Bitboard pawnAttacksOf(Bitboard b, int colour) {
  return colour == 0 ? ((b & ~FileA) << 7) | ((b & ~FileH) << 9)
                     : ((b & ~FileA) >> 9) | ((b & ~FileH) >> 7);
}

struct SlidingMagic {
  Bitboard mask;
  Bitboard magic;
  const Bitboard* attacks;
  int shift;
  int index(Bitboard occupied) const {
    return static_cast<int>(((occupied & mask) * magic) >> shift);
  }
};

// Filled once when the program loads; read-only after that.
struct AttackTables {
  Bitboard knight[64];
  Bitboard king[64];
  Bitboard pawn[2][64];
  SlidingMagic rook[64];
  SlidingMagic bishop[64];
  // Squares strictly between two squares on a line (0 when they share none),
  // and the whole line through both (0 when none).
  Bitboard between[64][64];
  Bitboard line[64][64];
  Bitboard rookTable[102400];
  Bitboard bishopTable[5248];

  AttackTables();
};

extern const AttackTables Attacks;

inline Bitboard knightAttacks(int s) { return Attacks.knight[s]; }
inline Bitboard kingAttacks(int s) { return Attacks.king[s]; }
inline Bitboard pawnAttacks(int colour, int s) { return Attacks.pawn[colour][s]; }
inline Bitboard rookAttacks(int s, Bitboard occupied) {
  const SlidingMagic& m = Attacks.rook[s];
  return m.attacks[m.index(occupied)];
}
inline Bitboard bishopAttacks(int s, Bitboard occupied) {
  const SlidingMagic& m = Attacks.bishop[s];
  return m.attacks[m.index(occupied)];
}
inline Bitboard queenAttacks(int s, Bitboard occupied) {
  return rookAttacks(s, occupied) | bishopAttacks(s, occupied);
}
inline Bitboard betweenBits(int a, int b) { return Attacks.between[a][b]; }
inline Bitboard lineBits(int a, int b) { return Attacks.line[a][b]; }

}  // namespace corvane::bitboard
