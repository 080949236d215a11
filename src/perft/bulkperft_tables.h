// Bitboard tables and the position of the bulk-counting perft (bit = file + 8 * rank,
// the numbering of the Board's square sets). Sliders are looked up by multiply-and-
// shift hashing of the blockers on their lines.
#pragma once

#include <cstdint>

namespace corvane::bulkperft {

// The six piece sets use the Board's type numbers (Pawn 1 .. King 6).
struct Position {
  std::uint64_t type[7];    // index 0 unused
  std::uint64_t colour[2];  // 0 white, 1 black
  std::uint8_t castling;    // the Board's right bits
  std::uint8_t ep;          // bit of the en-passant target, NoEp when none
};
constexpr std::uint8_t NoEp = 64;

struct Magic {
  std::uint64_t mask;
  std::uint64_t multiplier;
  std::uint32_t offset;
  std::uint32_t shift;
};

constexpr int RookTableSize = 102400;
constexpr int BishopTableSize = 5248;

struct Tables {
  std::uint64_t knight[64];
  std::uint64_t king[64];
  std::uint64_t pawnAttacks[2][64];  // squares a pawn of the colour on the square attacks
  std::uint64_t between[64][64];     // squares strictly between two squares on a line
  std::uint8_t castlingKeep[64];     // rights left after a move from or to the square
  Magic rook[64];
  Magic bishop[64];
  std::uint64_t rookAttacks[RookTableSize];
  std::uint64_t bishopAttacks[BishopTableSize];

  std::uint64_t rookFrom(int s, std::uint64_t occupied) const {
    const Magic& m = rook[s];
    return rookAttacks[m.offset + (((occupied & m.mask) * m.multiplier) >> m.shift)];
  }
  std::uint64_t bishopFrom(int s, std::uint64_t occupied) const {
    const Magic& m = bishop[s];
    return bishopAttacks[m.offset + (((occupied & m.mask) * m.multiplier) >> m.shift)];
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
