// The bulk-counting legal generator, compiled once per instruction set: the file
// that includes it names the namespace in CORVANE_BULK_ISA. Every node computes
// its checkers, pin lines and the check-blocking mask once; the last ply is then
// counted from move sets without making any move.
#include <bit>
#include <cstdint>

#include "board/types.h"
#include "perft/bulkperft_tables.h"

namespace corvane::bulkperft::CORVANE_BULK_ISA {

#if defined(__GNUC__)
inline int bits(std::uint64_t b) { return __builtin_popcountll(b); }
inline int lowest(std::uint64_t b) { return __builtin_ctzll(b); }
#else
inline int bits(std::uint64_t b) { return std::popcount(b); }
inline int lowest(std::uint64_t b) { return std::countr_zero(b); }
#endif

constexpr std::uint64_t FileA = 0x0101010101010101ull;
constexpr std::uint64_t FileH = FileA << 7;
constexpr std::uint64_t Rank1 = 0xFFull;
constexpr std::uint64_t Rank3 = Rank1 << 16;
constexpr std::uint64_t Rank6 = Rank1 << 40;
constexpr std::uint64_t Rank8 = Rank1 << 56;
constexpr int Promotions[] = {Queen, Knight, Bishop, Rook};

template <int Us>
struct Side {
  static constexpr int Them = Us ^ 1;
  static constexpr int Forward = Us == 0 ? 8 : -8;
  static constexpr std::uint64_t DoubleRank = Us == 0 ? Rank3 : Rank6;  // after one step
  static constexpr std::uint64_t LastRank = Us == 0 ? Rank8 : Rank1;
  static std::uint64_t forward(std::uint64_t b) { return Us == 0 ? b << 8 : b >> 8; }
  // Captures towards the a-file and towards the h-file.
  static std::uint64_t towardsA(std::uint64_t b) {
    return Us == 0 ? (b & ~FileA) << 7 : (b & ~FileA) >> 9;
  }
  static std::uint64_t towardsH(std::uint64_t b) {
    return Us == 0 ? (b & ~FileH) << 9 : (b & ~FileH) >> 7;
  }
  static constexpr int TowardsA = Us == 0 ? 7 : -9;
  static constexpr int TowardsH = Us == 0 ? 9 : -7;
  static constexpr int KingHome = Us == 0 ? 4 : 60;
  static constexpr int Kingside = Us == 0 ? WhiteKingside : BlackKingside;
  static constexpr int Queenside = Us == 0 ? WhiteQueenside : BlackQueenside;
};

// What limits the moves of the side to move at one node.
struct Limits {
  std::uint64_t occupied, own, enemy;
  std::uint64_t checkers;
  std::uint64_t checkMask;                 // squares that capture or block a single checker
  std::uint64_t pinStraight, pinDiagonal;  // pin lines, each from the king to its pinner
  std::uint64_t enemyStraight, enemyDiagonal;
  int king;
};

template <int Us>
inline Limits limitsOf(const Tables& t, const Position& p) {
  constexpr int Them = Us ^ 1;
  Limits l;
  l.own = p.colour[Us];
  l.enemy = p.colour[Them];
  l.occupied = l.own | l.enemy;
  l.king = lowest(p.type[King] & l.own);
  l.enemyStraight = (p.type[Rook] | p.type[Queen]) & l.enemy;
  l.enemyDiagonal = (p.type[Bishop] | p.type[Queen]) & l.enemy;
  l.checkers =
      ((t.knight[l.king] & p.type[Knight]) | (t.pawnAttacks[Us][l.king] & p.type[Pawn])) & l.enemy;
  l.checkMask = l.checkers;
  l.pinStraight = l.pinDiagonal = 0;
  // Enemy sliders that see the king through own pieces only: no blocker is a
  // check, one is a pin.
  const auto lines = [&](std::uint64_t sliders, std::uint64_t& pins) {
    for (; sliders; sliders &= sliders - 1) {
      const int from = lowest(sliders);
      const std::uint64_t line = t.between[l.king][from] | (std::uint64_t{1} << from);
      const std::uint64_t blockers = t.between[l.king][from] & l.own;
      if (blockers == 0) {
        l.checkers |= std::uint64_t{1} << from;
        l.checkMask |= line;
      } else if ((blockers & (blockers - 1)) == 0) {
        pins |= line;
      }
    }
  };
  lines(t.rookFrom(l.king, l.enemy) & l.enemyStraight, l.pinStraight);
  lines(t.bishopFrom(l.king, l.enemy) & l.enemyDiagonal, l.pinDiagonal);
  if (l.checkers == 0) l.checkMask = ~std::uint64_t{0};
  return l;
}

// Whether an enemy piece attacks s, its sliders seeing through the squares not in
// occupied (the king's moves leave its own square out).
template <int Us>
inline bool attacked(const Tables& t, const Position& p, const Limits& l, int s,
                     std::uint64_t occupied) {
  return ((t.knight[s] & p.type[Knight]) | (t.pawnAttacks[Us][s] & p.type[Pawn]) |
          (t.king[s] & p.type[King])) &
             l.enemy ||
         (t.rookFrom(s, occupied) & l.enemyStraight) ||
         (t.bishopFrom(s, occupied) & l.enemyDiagonal);
}

// Calls out for every legal move of the side to move, in sets where it can:
// out.moves(type, from, targets), out.pawns(targets, step, promotes),
// out.enPassant(from), out.castle(kingTo, rookFrom, rookTo).
template <int Us, class Out>
inline void generate(const Tables& t, const Position& p, Out& out) {
  using S = Side<Us>;
  const Limits l = limitsOf<Us>(t, p);
  const std::uint64_t kingBit = std::uint64_t{1} << l.king;
  {
    std::uint64_t safe = 0;
    for (std::uint64_t to = t.king[l.king] & ~l.own; to; to &= to - 1) {
      const int s = lowest(to);
      if (!attacked<Us>(t, p, l, s, l.occupied ^ kingBit)) safe |= std::uint64_t{1} << s;
    }
    out.moves(King, l.king, safe);
  }
  if (l.checkers & (l.checkers - 1)) return;  // double check: the king must move

  const std::uint64_t targets = ~l.own & l.checkMask;
  const std::uint64_t pinned = l.pinStraight | l.pinDiagonal;
  for (std::uint64_t b = p.type[Knight] & l.own & ~pinned; b; b &= b - 1) {
    const int from = lowest(b);
    out.moves(Knight, from, t.knight[from] & targets);
  }
  const std::uint64_t diagonal = (p.type[Bishop] | p.type[Queen]) & l.own & ~l.pinStraight;
  for (std::uint64_t b = diagonal; b; b &= b - 1) {
    const int from = lowest(b);
    std::uint64_t to = t.bishopFrom(from, l.occupied) & targets;
    if (l.pinDiagonal & (std::uint64_t{1} << from)) to &= l.pinDiagonal;
    out.moves((p.type[Queen] >> from) & 1 ? Queen : Bishop, from, to);
  }
  const std::uint64_t straight = (p.type[Rook] | p.type[Queen]) & l.own & ~l.pinDiagonal;
  for (std::uint64_t b = straight; b; b &= b - 1) {
    const int from = lowest(b);
    std::uint64_t to = t.rookFrom(from, l.occupied) & targets;
    if (l.pinStraight & (std::uint64_t{1} << from)) to &= l.pinStraight;
    out.moves((p.type[Queen] >> from) & 1 ? Queen : Rook, from, to);
  }

  // Pawns: pushes from pawns off diagonal pins, captures from pawns off straight
  // pins; a pinned pawn stays on its pin line.
  const std::uint64_t pawns = p.type[Pawn] & l.own;
  const std::uint64_t empty = ~l.occupied;
  {
    const std::uint64_t pushers = pawns & ~l.pinDiagonal;
    const std::uint64_t freePushers = pushers & ~l.pinStraight;
    const std::uint64_t pinnedPushers = pushers & l.pinStraight;
    const std::uint64_t oneFree = S::forward(freePushers) & empty;
    const std::uint64_t onePinned = S::forward(pinnedPushers) & empty & l.pinStraight;
    const std::uint64_t one = oneFree | onePinned;
    const std::uint64_t two = (S::forward(oneFree & S::DoubleRank) |
                               (S::forward(onePinned & S::DoubleRank) & l.pinStraight)) &
                              empty & l.checkMask;
    const std::uint64_t oneLegal = one & l.checkMask;
    out.pawns(oneLegal & ~S::LastRank, S::Forward, false);
    out.pawns(oneLegal & S::LastRank, S::Forward, true);
    out.pawns(two, 2 * S::Forward, false);
  }
  {
    const std::uint64_t capturers = pawns & ~l.pinStraight;
    const std::uint64_t freeCapturers = capturers & ~l.pinDiagonal;
    const std::uint64_t pinnedCapturers = capturers & l.pinDiagonal;
    const std::uint64_t victims = l.enemy & l.checkMask;
    const std::uint64_t a =
        (S::towardsA(freeCapturers) | (S::towardsA(pinnedCapturers) & l.pinDiagonal)) & victims;
    const std::uint64_t h =
        (S::towardsH(freeCapturers) | (S::towardsH(pinnedCapturers) & l.pinDiagonal)) & victims;
    out.pawns(a & ~S::LastRank, S::TowardsA, false);
    out.pawns(a & S::LastRank, S::TowardsA, true);
    out.pawns(h & ~S::LastRank, S::TowardsH, false);
    out.pawns(h & S::LastRank, S::TowardsH, true);
  }
  if (p.ep != NoEp) {
    // Rare: decide each en-passant capture by the position it leaves.
    const int victim = p.ep - S::Forward;
    for (std::uint64_t b = t.pawnAttacks[S::Them][p.ep] & pawns; b; b &= b - 1) {
      const int from = lowest(b);
      const std::uint64_t occupied =
          (l.occupied ^ (std::uint64_t{1} << from) ^ (std::uint64_t{1} << victim)) |
          (std::uint64_t{1} << p.ep);
      const bool exposed =
          (t.knight[l.king] & p.type[Knight] & l.enemy) ||
          (t.pawnAttacks[Us][l.king] & p.type[Pawn] & l.enemy & ~(std::uint64_t{1} << victim)) ||
          (t.rookFrom(l.king, occupied) & l.enemyStraight) ||
          (t.bishopFrom(l.king, occupied) & l.enemyDiagonal);
      if (!exposed) out.enPassant(from);
    }
  }
  if (l.checkers == 0 && (p.castling & (S::Kingside | S::Queenside))) {
    const int e = S::KingHome;
    if ((p.castling & S::Kingside) && !(l.occupied & (std::uint64_t{3} << (e + 1))) &&
        !attacked<Us>(t, p, l, e + 1, l.occupied) && !attacked<Us>(t, p, l, e + 2, l.occupied)) {
      out.castle(e + 2, e + 3, e + 1);
    }
    if ((p.castling & S::Queenside) && !(l.occupied & (std::uint64_t{7} << (e - 3))) &&
        !attacked<Us>(t, p, l, e - 1, l.occupied) && !attacked<Us>(t, p, l, e - 2, l.occupied)) {
      out.castle(e - 2, e - 4, e - 1);
    }
  }
}

// The last ply: only the sizes of the move sets.
struct Tally {
  std::uint64_t n = 0;
  void moves(int, int, std::uint64_t to) { n += bits(to); }
  void pawns(std::uint64_t to, int, bool promotes) { n += promotes ? 4 * bits(to) : bits(to); }
  void enPassant(int) { ++n; }
  void castle(int, int, int) { ++n; }
};

template <int Us>
std::uint64_t count(const Tables& t, const Position& p, int depth);

// Earlier plies: every move is made on a copy and counted below.
template <int Us>
struct Descend {
  static constexpr int Them = Us ^ 1;
  const Tables& t;
  const Position& p;
  int depth;  // remaining below the moves given
  std::uint64_t n = 0;

  // The move's pieces, with whatever stood on to removed first.
  Position moved(int type, int from, int to) const {
    Position c = p;
    const std::uint64_t toBit = std::uint64_t{1} << to;
    const std::uint64_t fromTo = (std::uint64_t{1} << from) | toBit;
    for (int k = Pawn; k <= Queen; ++k) c.type[k] &= ~toBit;
    c.colour[Them] &= ~toBit;
    c.type[type] ^= fromTo;
    c.colour[Us] ^= fromTo;
    c.castling &= t.castlingKeep[from] & t.castlingKeep[to];
    c.ep = NoEp;
    return c;
  }
  void moves(int type, int from, std::uint64_t to) {
    for (; to; to &= to - 1) n += count<Them>(t, moved(type, from, lowest(to)), depth);
  }
  void pawns(std::uint64_t to, int step, bool promotes) {
    for (; to; to &= to - 1) {
      const int square = lowest(to);
      Position c = moved(Pawn, square - step, square);
      if (promotes) {
        c.type[Pawn] &= ~(std::uint64_t{1} << square);
        for (int promoted : Promotions) {
          c.type[promoted] |= std::uint64_t{1} << square;
          n += count<Them>(t, c, depth);
          c.type[promoted] &= ~(std::uint64_t{1} << square);
        }
      } else {
        if (step == 2 * Side<Us>::Forward)
          c.ep = static_cast<std::uint8_t>(square - Side<Us>::Forward);
        n += count<Them>(t, c, depth);
      }
    }
  }
  void enPassant(int from) {
    Position c = moved(Pawn, from, p.ep);
    const std::uint64_t victim = std::uint64_t{1} << (p.ep - Side<Us>::Forward);
    c.type[Pawn] &= ~victim;
    c.colour[Them] &= ~victim;
    n += count<Them>(t, c, depth);
  }
  void castle(int kingTo, int rookFrom, int rookTo) {
    Position c = moved(King, Side<Us>::KingHome, kingTo);
    const std::uint64_t rook = (std::uint64_t{1} << rookFrom) | (std::uint64_t{1} << rookTo);
    c.type[Rook] ^= rook;
    c.colour[Us] ^= rook;
    n += count<Them>(t, c, depth);
  }
};

template <int Us>
std::uint64_t count(const Tables& t, const Position& p, int depth) {
  if (depth == 1) {
    Tally tally;
    generate<Us>(t, p, tally);
    return tally.n;
  }
  Descend<Us> descend{t, p, depth - 1};
  generate<Us>(t, p, descend);
  return descend.n;
}

// Leaves depth plies below p (depth >= 1), black to move when black is set.
inline std::uint64_t countLeaves(const Tables& t, const Position& p, bool black, int depth) {
  return black ? count<1>(t, p, depth) : count<0>(t, p, depth);
}

}  // namespace corvane::bulkperft::CORVANE_BULK_ISA
