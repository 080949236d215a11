// Bitboard tables and the position of the bulk-counting perft (bit = file + 8 * rank,
// the numbering of the Board's square sets). The attack sets are the board's
// (board/bitboard.h), the ones the full search reads.
#pragma once

#include <cstdint>

#include "board/bitboard.h"

namespace corvane::bulkperft {

// The six piece sets use the Board's type numbers (Pawn 1 .. King 6).
struct Position {
  std::uint64_t type[7];    // index 0 unused
  std::uint64_t colour[2];  // 0 white, 1 black
  std::uint8_t castling;    // the Board's right bits
  std::uint8_t ep;          // bit of the en-passant target, NoEp when none
};
constexpr std::uint8_t NoEp = 64;

// The board's attack tables, and the castling rights each square keeps.
struct Tables {
  static constexpr const std::uint64_t (&knight)[64] = bitboard::Attacks.knight;
  static constexpr const std::uint64_t (&king)[64] = bitboard::Attacks.king;
  // squares a pawn of the colour on the square attacks
  static constexpr const std::uint64_t (&pawnAttacks)[2][64] = bitboard::Attacks.pawn;
  // squares strictly between two squares on a line
  static constexpr const std::uint64_t (&between)[64][64] = bitboard::Attacks.between;
  std::uint8_t castlingKeep[64];  // rights left after a move from or to the square

  static std::uint64_t rookFrom(int s, std::uint64_t occupied) {
    return bitboard::rookAttacks(s, occupied);
  }
  static std::uint64_t bishopFrom(int s, std::uint64_t occupied) {
    return bitboard::bishopAttacks(s, occupied);
  }
};

// Built on first use; read-only afterwards.
const Tables& tables();

// Leaves depth plies below p (depth >= 1), black to move when black is set.
using CountFunction = std::uint64_t(const Tables& t, const Position& p, bool black, int depth);

// The generator for any processor, and the one compiled for the population-count
// instruction when this build has it and the processor running it supports it
// (else null).
CountFunction* portableVersion();
CountFunction* populationCountVersion();

}  // namespace corvane::bulkperft
