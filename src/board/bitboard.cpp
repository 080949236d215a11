/*
 * Builds the lookup tables behind the inline attack functions in the header, all inside the
 * constructor of the one shared object. Knight, king and pawn sets come from single steps off each
 * square. Slider sets come from slide, a plain ray walk that fillSlider runs for each blocker
 * subset, storing the result at the slot the header's lookup will compute for it. The between and
 * line sets reuse slide directly, so they don't depend on the slider tables.
 */
#include "board/bitboard.h"

#include <initializer_list>

namespace corvane::bitboard {

namespace {

// Multipliers that map every blocker subset of a square's mask to a table slot
// without harmful collisions; found once by a seeded random search.
inline constexpr std::uint64_t RookMagics[64] = {
    0x1080004008801020ULL, 0x0840092002c03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000a001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021d00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000a0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000a00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040a00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xc100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000a0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040a00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04c1002414824001ULL, 0x020020000b001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084c0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};
// Each multiplier fits only the mask and shift that fillSlider derives for its own square with the
// bishop steps, so neither the order nor the pairing with BishopSteps may change.
inline constexpr std::uint64_t BishopMagics[64] = {
    0xa010041108003100ULL, 0x006082020a002900ULL, 0x6810010619200000ULL, 0x08281a0520000408ULL,
    0x0001104001000400ULL, 0x0018901008048400ULL, 0x00040a0210245280ULL, 0x000200210808a402ULL,
    0x9140048410821200ULL, 0x0800091010820041ULL, 0x20504804832202c0ULL, 0x0100091401081000ULL,
    0x8021011140000012ULL, 0x0810020804450400ULL, 0x208b0542109008a2ULL, 0x0080084a08040204ULL,
    0x0040e2a80811244cULL, 0x2505022008008108ULL, 0x0430220100420040ULL, 0x010a040420220040ULL,
    0x1105000290400000ULL, 0x0093001200822120ULL, 0x4000a62048043004ULL, 0x280120048a015004ULL,
    0x006090002a020814ULL, 0x44042000240800d0ULL, 0x01102800040a4400ULL, 0x1004080080220040ULL,
    0x0001001011004024ULL, 0x0010044000805040ULL, 0x0914041200820100ULL, 0x0004821012821480ULL,
    0x0024040500c05021ULL, 0x0088611002080200ULL, 0x0116080a00040020ULL, 0x4000020080080080ULL,
    0x2450450140840040ULL, 0x0000880201484100ULL, 0x0222020404020092ULL, 0x8081110600002e00ULL,
    0x2842101105000801ULL, 0x1100809008001025ULL, 0x00020202221c0400ULL, 0x0422014022009020ULL,
    0x0210046102100c00ULL, 0xc004008082029102ULL, 0x00aa461801101200ULL, 0x0404080080201108ULL,
    0x020542108c205002ULL, 0x0410544804100100ULL, 0x0040910841100000ULL, 0x0400200042021100ULL,
    0x00004204850400c0ULL, 0x0200100410a42102ULL, 0x1040020801210102ULL, 0x0805040410420000ULL,
    0x2884804130100200ULL, 0x800c262201242000ULL, 0x1058000194108800ULL, 0x0014221054420204ULL,
    0x0104000012a02200ULL, 0x0200881003300100ULL, 0x0140400202840100ULL, 0x0402020801010201ULL,
};

// Each step is {file change, rank change}, the order slide and relevantMask read it in.
constexpr int RookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

constexpr bool inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The result includes the first blocker on each ray, whatever its colour, but not the starting
// square. A rook on bit 0 with a blocker on bit 3 gets 1, 2 and 3 along the rank.
Bitboard slide(int square, Bitboard occupied, const int (&steps)[4][2]) {
  Bitboard attacks = 0;
  for (const auto& step : steps) {
    int f = fileOfBit(square) + step[0];
    int r = rankOfBit(square) + step[1];
    for (; inside(f, r); f += step[0], r += step[1]) {
      attacks |= bitAt(8 * r + f);
      if (occupied & bitAt(8 * r + f)) break;
    }
  }
  return attacks;
}

// The squares whose occupancy matters for a slider: its rays without the edge.
Bitboard relevantMask(int square, const int (&steps)[4][2]) {
  Bitboard mask = 0;
  for (const auto& step : steps) {
    int f = fileOfBit(square) + step[0];
    int r = rankOfBit(square) + step[1];
    // Testing one step ahead drops the last square of each ray: a blocker there can't shorten the
    // ray. A rook on a1 keeps bits 1 to 6 and 8 to 48, 12 in all.
    for (; inside(f + step[0], r + step[1]); f += step[0], r += step[1]) mask |= bitAt(8 * r + f);
  }
  return mask;
}

void fillSlider(SlidingMagic (&magics)[64], Bitboard* table, const std::uint64_t (&multipliers)[64],
                const int (&steps)[4][2]) {
  Bitboard* next = table;
  for (int s = 0; s < 64; ++s) {
    SlidingMagic& m = magics[s];
    m.mask = relevantMask(s, steps);
    m.magic = multipliers[s];
    // The index keeps as many top bits as the mask has squares: 12 squares give shift 52 and slots
    // 0 to 4095. Mask, magic and shift must be set before index is called below.
    m.shift = 64 - bitCount(m.mask);
    m.attacks = next;
    Bitboard subset = 0;
    do {
      // Subsets may share a slot only when their attack sets are equal, as a later write replaces
      // the earlier one.
      next[m.index(subset)] = slide(s, subset, steps);
      // Steps through the subsets of the mask in rising order: mask 1010 gives 0000, 0010, 1000,
      // 1010, then 0000 again, which ends the loop.
      subset = (subset - m.mask) & m.mask;
    } while (subset != 0);
    next += Bitboard{1} << bitCount(m.mask);
  }
}

}  // namespace

// Pairs on no common line are never written below, so between and line must start at zero. The
// slider entries point into this object's own tables; a copy would still point into the original.
AttackTables::AttackTables() : between{}, line{}, rookTable{}, bishopTable{} {
  constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                     {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int s = 0; s < 64; ++s) {
    const int f = fileOfBit(s), r = rankOfBit(s);
    knight[s] = king[s] = 0;
    for (const auto& step : KnightSteps) {
      // Without the bounds test a step would wrap round the board: from h1, {1, 2} gives bit 24,
      // which is a4.
      if (inside(f + step[0], r + step[1])) knight[s] |= bitAt(8 * (r + step[1]) + f + step[0]);
    }
    for (int df = -1; df <= 1; ++df) {
      for (int dr = -1; dr <= 1; ++dr) {
        if ((df || dr) && inside(f + df, r + dr)) king[s] |= bitAt(8 * (r + dr) + f + df);
      }
    }
    pawn[0][s] = pawnAttacksOf(bitAt(s), 0);
    pawn[1][s] = pawnAttacksOf(bitAt(s), 1);
  }
  fillSlider(rook, rookTable, RookMagics, RookSteps);
  fillSlider(bishop, bishopTable, BishopMagics, BishopSteps);
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      if (a == b) continue;
      for (const auto* steps : {&RookSteps, &BishopSteps}) {
        if (slide(a, 0, *steps) & bitAt(b)) {
          // Each ray stops at the other square, so only the squares in the middle are in both
          // sets: for a1 and d1, b1 and c1.
          between[a][b] = slide(a, bitAt(b), *steps) & slide(b, bitAt(a), *steps);
          // Neither slide contains its own starting square, so both ends are added by hand.
          line[a][b] = (slide(a, 0, *steps) & slide(b, 0, *steps)) | bitAt(a) | bitAt(b);
        }
      }
    }
  }
}

// Objects with static storage in other source files may be initialised before this one, so their
// initialisers must not look up attacks.
const AttackTables Attacks;

}  // namespace corvane::bitboard
