/*
 * Builds the lookup tables that the bulk generator reads: step attacks, lines between squares,
 * castling masks and slider attacks. Slider attacks are traced square by square once for each
 * blocker set, then stored under a multiplicative hash, so that a later lookup costs one mask, one
 * multiplication and one shift. The build runs on the first call of tables(), and later calls
 * return the same object.
 */
#include "perft/bulkperft_tables.h"

#include <bit>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/types.h"

namespace corvane::bulkperft {

namespace {

constexpr int RookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Callers check the coordinates with inside() first, since a negative shift or one past 63 is
// undefined.
constexpr std::uint64_t bitAt(int file, int rank) { return std::uint64_t{1} << (file + 8 * rank); }
constexpr bool inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Squares a slider on s reaches along steps with the given blockers.
std::uint64_t slide(int s, const int (&steps)[4][2], std::uint64_t blockers) {
  std::uint64_t reach = 0;
  for (const auto& d : steps) {
    for (int f = s % 8 + d[0], r = s / 8 + d[1]; inside(f, r); f += d[0], r += d[1]) {
      reach |= bitAt(f, r);
      // The blocker's own square stays in the reach because it may be captured; the generator
      // removes own pieces afterwards.
      if (blockers & bitAt(f, r)) break;
    }
  }
  return reach;
}

// The squares whose blockers matter: the lines without their last square.
std::uint64_t relevant(int s, const int (&steps)[4][2]) {
  std::uint64_t mask = 0;
  for (const auto& d : steps) {
    // A piece on the last square of a line cannot shorten the reach, so leaving it out halves the
    // table per line. A rook on a1 keeps b1 to g1 and a2 to a7: 12 squares, or 4096 blocker sets.
    for (int f = s % 8 + d[0], r = s / 8 + d[1]; inside(f + d[0], r + d[1]); f += d[0], r += d[1])
      mask |= bitAt(f, r);
  }
  return mask;
}

// Multipliers that an earlier run of the search below found, tried first so that
// building the tables takes no search; a wrong one would only cost the search.
constexpr std::uint64_t KnownRookMultipliers[64] = {
    0x1080004008801020ull, 0x0840092002C03000ull, 0x1900200010400900ull, 0x0880100008000480ull,
    0x4200100420080200ull, 0x8100020100080400ull, 0x0200040110886200ull, 0x0200008040220411ull,
    0x0404800084400220ull, 0x0000401000402000ull, 0x0086001081220440ull, 0x0408800800100280ull,
    0x000A001201040820ull, 0x8848800200840080ull, 0x4001000100040200ull, 0x0442000102105084ull,
    0x9080010020804100ull, 0x0040404000201009ull, 0x0000808010002009ull, 0x2200090021D00100ull,
    0x0008008008040080ull, 0x0004004002010040ull, 0x0011040008015042ull, 0x00000A0001768104ull,
    0x0000800080204009ull, 0x2010004140002001ull, 0x9800200280100080ull, 0x1000100080080080ull,
    0x0442000A00049020ull, 0x2100040080020080ull, 0x0800120400900148ull, 0x0010040A00128541ull,
    0x2800804000800030ull, 0x1010002000400041ull, 0x4000200011004100ull, 0x0610008410800800ull,
    0x0400802402800800ull, 0xC100020080800400ull, 0x0002000802000401ull, 0x0182085882000401ull,
    0x0220204000808000ull, 0x2860100040024022ull, 0x0001002004110040ull, 0x99101042000A0020ull,
    0x0004080004008080ull, 0x0010040002008080ull, 0x2012004881020004ull, 0x8300842444820011ull,
    0x0088403882010200ull, 0x0820400080210100ull, 0x0110910040A00300ull, 0x0801100280080480ull,
    0x0242009008200600ull, 0x1002000489500200ull, 0x0040800200010080ull, 0x0091800041000080ull,
    0x0000209300488001ull, 0x04C1002414824001ull, 0x020020000B001041ull, 0x7000100004200901ull,
    0x8002002004100802ull, 0x30010002084C0007ull, 0x0888221800813004ull, 0x4000002840840112ull,
};
constexpr std::uint64_t KnownBishopMultipliers[64] = {
    0x10102002004A1420ull, 0x8020040400584008ull, 0x10510800811201C8ull, 0x5204042080000088ull,
    0x2204106880000002ull, 0x1401042004000000ull, 0x0400880410042004ull, 0x0028208200A02020ull,
    0x1500241990010E00ull, 0x8001200182020A40ull, 0x40004101030B0000ull, 0x8002041042000100ull,
    0x4010011041020038ull, 0x0000010421044000ull, 0x1500210808020A00ull, 0x8000088400880520ull,
    0x0405004010040100ull, 0x1005823210040108ull, 0x2708008102040011ull, 0x4048200404009100ull,
    0x0018104101400024ull, 0x0003000601190101ull, 0x8004803108491000ull, 0x8014241200820800ull,
    0x0006E080100C3040ull, 0x0501044A11041800ull, 0x9020300008004045ull, 0x0894080000220040ull,
    0x1001010083104000ull, 0x5004030040900080ull, 0x000400422C012400ull, 0x0002128698404812ull,
    0x1010108404900440ull, 0x0928021182084100ull, 0x2006080409020024ull, 0x1010202020180080ull,
    0xA010008200202200ull, 0x2098015100019004ull, 0x0002041440810811ull, 0x802A02020000B098ull,
    0x0009015090004060ull, 0x4000821082081001ull, 0x0100210040420800ull, 0x0800004010488A00ull,
    0x2000081104004040ull, 0x4C8E029015000082ull, 0x0420340322224842ull, 0x1298260043400210ull,
    0x0000822802400008ull, 0x00008A0101600000ull, 0x3040003412080021ull, 0x3040290220884800ull,
    0x4A1500401041004Aull, 0x8010200282020781ull, 0x0020203142209091ull, 0x0070300600902110ull,
    0x0040808800B62048ull, 0x0000810400C44420ull, 0x00080400440C0441ull, 0x8340080020840411ull,
    0x0000000104208200ull, 0x0000800810D00080ull, 0x0400530411080200ull, 0x4040702400932244ull,
};

// A small fixed-seed generator: the multipliers found are the same on every run.
struct Random {
  std::uint64_t state;
  // An xorshift step with a final multiplication. The state must not be zero, because zero would
  // repeat for ever.
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  // A bit survives the two ANDs about one time in eight, leaving some 8 of 64 set. Multipliers
  // with few bits cause fewer carries between the shifted copies of the mask and succeed more
  // often.
  std::uint64_t sparse() { return next() & next() & next(); }
};

// Finds for every square a multiplier that sends each blocker set to a slot that
// holds its attack set alone (or shares it with an equal set).
void buildSliders(Magic (&magics)[64], std::uint64_t* table, const int (&steps)[4][2],
                  const std::uint64_t (&known)[64]) {
  // The seed matters only when a known multiplier fails, as the first try for each square does not
  // draw from it.
  Random random{0x9E3779B97F4A7C15ull};
  std::uint32_t offset = 0;
  std::vector<std::uint64_t> blockers, reach;
  // Holds the attempt that last wrote each slot, so a failed try needs no clearing of the table.
  // Attempts are numbered from 1, so a freshly zeroed entry never looks current.
  std::vector<std::uint32_t> epoch;
  std::uint32_t attempt = 0;
  for (int s = 0; s < 64; ++s) {
    Magic& m = magics[s];
    m.mask = relevant(s, steps);
    const int bits = std::popcount(m.mask);
    // The top bits of the product become the slot number. With 12 mask bits the shift is 52 and
    // the square owns 4096 slots. The squares' blocks lie end to end, and their sizes add up to
    // exactly RookTableSize or BishopTableSize.
    m.shift = static_cast<std::uint32_t>(64 - bits);
    m.offset = offset;
    const std::size_t size = std::size_t{1} << bits;
    blockers.clear();
    reach.clear();
    std::uint64_t subset = 0;
    do {  // every subset of the mask
      blockers.push_back(subset);
      reach.push_back(slide(s, steps, subset));
      // The subtraction carries through the bits outside the mask and so steps to the next subset.
      // For mask 101 the order is 000, 001, 100, 101, and then 000 again, which ends the loop.
      subset = (subset - m.mask) & m.mask;
    } while (subset != 0);
    epoch.assign(size, 0);
    std::uint64_t* slots = table + offset;
    for (bool found = false, first = true; !found; first = false) {
      m.multiplier = first ? known[s] : random.sparse();
      // A cheap filter for random candidates: when few mask bits reach the top byte of the
      // product, collisions are likely. Known multipliers skip it and get the full test.
      if (!first && std::popcount((m.mask * m.multiplier) >> 56) < 6) continue;
      ++attempt;
      found = true;
      for (std::size_t i = 0; i < blockers.size(); ++i) {
        // This must stay the same calculation as in rookFrom and bishopFrom, or lookups would read
        // other slots than those filled here.
        const std::size_t slot = (blockers[i] * m.multiplier) >> m.shift;
        if (epoch[slot] != attempt) {
          // Values left by a failed attempt may remain in slots the final multiplier does not use.
          // They are harmless, since every masked blocker set was tried and none leads there.
          epoch[slot] = attempt;
          slots[slot] = reach[i];
        } else if (slots[slot] != reach[i]) {
          found = false;
          break;
        }
      }
    }
    offset += static_cast<std::uint32_t>(size);
  }
}

// The tables live on the heap because the rook attacks alone take 102400 * 8 = 819200 bytes, a lot
// for a stack.
std::unique_ptr<Tables> build() {
  auto t = std::make_unique<Tables>();
  constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                     {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int KingSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                   {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (int s = 0; s < 64; ++s) {
    const int f = s % 8, r = s / 8;
    t->knight[s] = t->king[s] = t->pawnAttacks[0][s] = t->pawnAttacks[1][s] = 0;
    for (const auto& d : KnightSteps)
      if (inside(f + d[0], r + d[1])) t->knight[s] |= bitAt(f + d[0], r + d[1]);
    for (const auto& d : KingSteps)
      if (inside(f + d[0], r + d[1])) t->king[s] |= bitAt(f + d[0], r + d[1]);
    // White pawns attack up the board and black ones down. The generator also reads this
    // backwards: the squares a white pawn on the king's square would attack are those from which
    // black pawns give check.
    for (int df : {-1, 1}) {
      if (inside(f + df, r + 1)) t->pawnAttacks[0][s] |= bitAt(f + df, r + 1);
      if (inside(f + df, r - 1)) t->pawnAttacks[1][s] |= bitAt(f + df, r - 1);
    }
    for (int u = 0; u < 64; ++u) t->between[s][u] = 0;
    for (const auto& d : KingSteps) {
      std::uint64_t path = 0;
      for (int g = f + d[0], h = r + d[1]; inside(g, h); g += d[0], h += d[1]) {
        // The path is stored before the current square joins it, which leaves out both ends: from
        // a1, the entry for d1 holds b1 and c1. Neighbours and squares on no common line keep 0.
        t->between[s][g + 8 * h] = path;
        path |= bitAt(g, h);
      }
    }
    // The Board's table, by bit instead of 0x88 square.
    t->castlingKeep[s] =
        static_cast<std::uint8_t>(boardtables::Castling.keep[boardtables::squareOfBit(s)]);
  }
  // Each call starts its offsets at 0, as rooks and bishops have separate attack arrays.
  buildSliders(t->rook, t->rookAttacks, RookSteps, KnownRookMultipliers);
  buildSliders(t->bishop, t->bishopAttacks, BishopSteps, KnownBishopMultipliers);
  return t;
}

}  // namespace

const Tables& tables() {
  // Initialisation of a local static runs once even when several threads arrive together, and the
  // returned reference stays valid until the program's statics are destroyed.
  static const std::unique_ptr<Tables> built = build();
  return *built;
}

}  // namespace corvane::bulkperft
