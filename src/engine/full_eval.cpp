/*
 * Scores a position in centipawn-like units from the side to move's view, as a weighted sum of
 * counted features. side() adds up one colour's features, and compute() takes White's sum minus
 * Black's, adds the tempo term and blends the middlegame and endgame halves by phaseOf(), with the
 * endgame half reduced by scaleOf(). The weights sit in one flat array, w_, which the index
 * constants address. The tracing variant also records how often each weight was used, so its
 * counts must stay in step with the score.
 */
#include "engine/full_eval.h"

#include <algorithm>
#include <cstdlib>

namespace corvane::full {

namespace {

// These are starting offsets into w_. Terms with several weights add a piece type, rank or
// mobility count to the offset, so those ranges must fit the weight layout.
constexpr int Material = CORVANE_WEIGHT_INDEX(material);
constexpr int PieceSquare = CORVANE_WEIGHT_INDEX(pieceSquare);
constexpr int KnightMobility = CORVANE_WEIGHT_INDEX(knightMobility);
constexpr int BishopMobility = CORVANE_WEIGHT_INDEX(bishopMobility);
constexpr int RookMobility = CORVANE_WEIGHT_INDEX(rookMobility);
constexpr int QueenMobility = CORVANE_WEIGHT_INDEX(queenMobility);
constexpr int PassedPawn = CORVANE_WEIGHT_INDEX(passedPawn);
constexpr int PassedFreePath = CORVANE_WEIGHT_INDEX(passedFreePath);
constexpr int PassedOwnKing = CORVANE_WEIGHT_INDEX(passedOwnKing);
constexpr int PassedEnemyKing = CORVANE_WEIGHT_INDEX(passedEnemyKing);
constexpr int ConnectedPawn = CORVANE_WEIGHT_INDEX(connectedPawn);
constexpr int IsolatedPawn = CORVANE_WEIGHT_INDEX(isolatedPawn);
constexpr int DoubledPawn = CORVANE_WEIGHT_INDEX(doubledPawn);
constexpr int BackwardPawn = CORVANE_WEIGHT_INDEX(backwardPawn);
constexpr int KingZoneAttack = CORVANE_WEIGHT_INDEX(kingZoneAttack);
constexpr int SafeCheck = CORVANE_WEIGHT_INDEX(safeCheck);
constexpr int PawnShield = CORVANE_WEIGHT_INDEX(pawnShield);
constexpr int KingOpenFile = CORVANE_WEIGHT_INDEX(kingOpenFile);
constexpr int ThreatByPawn = CORVANE_WEIGHT_INDEX(threatByPawn);
constexpr int ThreatByMinor = CORVANE_WEIGHT_INDEX(threatByMinor);
constexpr int ThreatByRook = CORVANE_WEIGHT_INDEX(threatByRook);
constexpr int HangingPiece = CORVANE_WEIGHT_INDEX(hangingPiece);
constexpr int BishopPair = CORVANE_WEIGHT_INDEX(bishopPair);
constexpr int RookOpenFile = CORVANE_WEIGHT_INDEX(rookOpenFile);
constexpr int RookHalfOpenFile = CORVANE_WEIGHT_INDEX(rookHalfOpenFile);
constexpr int Tempo = CORVANE_WEIGHT_INDEX(tempo);

// Rank 0 is the colour's own back rank: a black pawn on e7 gives 7 - 6 = 1, like a white one on
// e2.
constexpr int relativeRank(int colour, int s) {
  return colour == WhiteSide ? s >> 3 : 7 - (s >> 3);
}
// Flipping the three rank bits mirrors the board top to bottom and keeps the file: e7 (52) becomes
// e2 (12), so both colours share one set of square weights.
constexpr int relativeSquare(int colour, int s) { return colour == WhiteSide ? s : s ^ 56; }
// The number of king moves between two squares, the larger of the file and rank gaps: a1 to c6 is
// 5.
constexpr int distance(int a, int b) {
  const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
  return std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr);
}

constexpr Bitboard adjacentFiles(int file) {
  return (file > 0 ? fileMask(file - 1) : 0) | (file < 7 ? fileMask(file + 1) : 0);
}
// Squares in front of s (towards the colour's last rank) on its file.
constexpr Bitboard forwardFile(int colour, int s) {
  Bitboard b = 0;
  // Leaving the 0 to 63 range ends the walk, so a square on the last rank gets an empty set.
  for (int t = colour == WhiteSide ? s + 8 : s - 8; t >= 0 && t < 64;
       t += colour == WhiteSide ? 8 : -8)
    b |= bitAt(t);
  return b;
}

struct PawnSpans {
  Bitboard forward[2][64] = {};
  Bitboard passedMask[2][64] = {};   // enemy pawns here stop a pawn being passed
  Bitboard backSupport[2][64] = {};  // own pawns on the adjacent files beside or behind
  constexpr PawnSpans() {
    for (int c = 0; c < 2; ++c) {
      for (int s = 0; s < 64; ++s) {
        forward[c][s] = forwardFile(c, s);
        Bitboard span = forward[c][s];
        // The file checks stop s - 1 and s + 1 from wrapping to another rank. For a white pawn on
        // e4 the mask is d5 to d8, e5 to e8 and f5 to f8.
        if ((s & 7) > 0) span |= forwardFile(c, s - 1);
        if ((s & 7) < 7) span |= forwardFile(c, s + 1);
        passedMask[c][s] = span;
        Bitboard behind = 0;
        for (int r = 0; r < 8; ++r) {
          // The pawn's own rank is included, so a neighbour level with it counts as support: a
          // white pawn on e4 gets d1 to d4 and f1 to f4.
          if (c == WhiteSide ? r <= (s >> 3) : r >= (s >> 3)) behind |= rankMask(r);
        }
        backSupport[c][s] = behind & adjacentFiles(s & 7);
      }
    }
  }
};
// Built at compile time, so it is ready before any run-time initialiser.
constexpr PawnSpans Spans{};

// The squares around the king that its safety term watches: its neighbours,
// its own square, and the ranks in front of them.
Bitboard kingZone(int colour, int king) {
  Bitboard zone = kingAttacks(king) | bitAt(king);
  // Shifting the whole block forward adds one more rank; bits pushed off the board vanish. A white
  // king on g1 gets f1 to h3, nine squares.
  zone |= colour == WhiteSide ? northOne(zone) : southOne(zone);
  return zone;
}

}  // namespace

int FullEvaluator::phaseOf(const Position& pos) {
  int phase = 0;
  for (int type = Bishop; type <= Queen; ++type)
    phase += PhaseWeight[type] * bitCount(pos.ofType(type));
  // Promotions can push the sum past the maximum; without the cap the endgame factor MaxPhase -
  // phase in compute() would turn negative.
  return std::min(phase, MaxPhase);
}

int FullEvaluator::scaleOf(const Position& pos, int egScore) {
  // An endgame score of 0 counts Black as the stronger side, which is harmless since compute()
  // multiplies that zero by the scale.
  const int strong = egScore > 0 ? WhiteSide : BlackSide;
  const int weak = strong ^ 1;
  const Bitboard strongPawns = pos.pieces(strong, Pawn);
  if (!strongPawns) {
    // Without pawns the stronger side needs more than a minor piece's edge.
    auto material = [&](int c) {
      return 3 * bitCount(pos.pieces(c, Knight) | pos.pieces(c, Bishop)) +
             5 * bitCount(pos.pieces(c, Rook)) + 9 * bitCount(pos.pieces(c, Queen));
    };
    const int edge = material(strong) - material(weak);
    // At most one minor piece and no pawns cannot force mate, so the endgame half drops to
    // nothing.
    if (material(strong) <= 3) return 0;
    // Rook against bishop is 5 - 3 = 2 and keeps an eighth; rook against a bare king is 5 and
    // passes on.
    if (edge <= 3) return FullScale / 8;
  }
  // Bishops of opposite colours with nothing else but pawns are drawish.
  const Bitboard others = pos.ofType(Knight) | pos.ofType(Rook) | pos.ofType(Queen);
  const Bitboard wb = pos.pieces(WhiteSide, Bishop), bb = pos.pieces(BlackSide, Bishop);
  constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;
  // Exactly one bishop each, and only one of the two on a light square, means they stand on
  // opposite colours.
  if (!others && bitCount(wb) == 1 && bitCount(bb) == 1 &&
      ((wb & LightSquares) != 0) != ((bb & LightSquares) != 0)) {
    return FullScale / 2;
  }
  return FullScale;
}

// Sums the features of one colour as seen by that colour; compute() applies the sign. The attack
// maps come first because the later sections read them.
template <bool Trace>
Score FullEvaluator::side(const Position& pos, int us, EvalTrace* trace) const {
  Score total;
  // Score and trace change together here, so a term added any other way would be lost from the
  // trace. Black's counts are stored negated to match the subtraction in compute().
  auto add = [&](int index, int count) {
    total += w_[index] * count;
    if constexpr (Trace)
      trace->count[index] += static_cast<std::int16_t>(us == WhiteSide ? count : -count);
  };
  const int them = us ^ 1;
  const Bitboard occ = pos.occupied();
  const Bitboard own = pos.pieces(us);
  const Bitboard ourPawns = pos.pieces(us, Pawn), theirPawns = pos.pieces(them, Pawn);
  const Bitboard theirPawnAttacks = pawnAttacksOf(theirPawns, them);
  const Bitboard ourPawnAttacks = pawnAttacksOf(ourPawns, us);
  const int ourKing = pos.kingSquare(us), theirKing = pos.kingSquare(them);
  const Bitboard theirZone = kingZone(them, theirKing);

  // What each side attacks, for threats and hanging pieces: the enemy's
  // attacks are recomputed cheaply here (each side is evaluated on its own).
  Bitboard ourAttacks = ourPawnAttacks | kingAttacks(ourKing);
  Bitboard theirAttacks = theirPawnAttacks | kingAttacks(theirKing);
  Bitboard theirMinorAttacks = 0, theirRookAttacks = 0;
  for (int type : {Knight, Bishop, Rook, Queen}) {
    for (Bitboard b = pos.pieces(them, type); b;) {
      const int s = popLowest(b);
      const Bitboard a = type == Knight   ? knightAttacks(s)
                         : type == Bishop ? bishopAttacks(s, occ)
                         : type == Rook   ? rookAttacks(s, occ)
                                          : queenAttacks(s, occ);
      theirAttacks |= a;
      if (type == Knight || type == Bishop) theirMinorAttacks |= a;
      if (type == Rook) theirRookAttacks |= a;
    }
  }

  // Material, squares, mobility and attacks on the enemy king.
  const Bitboard mobilityArea = ~(own & (ourPawns | pos.pieces(us, King))) & ~theirPawnAttacks;
  for (int type = Pawn; type <= King; ++type) {
    for (Bitboard b = pos.pieces(us, type); b;) {
      const int s = popLowest(b);
      // The king carries no material weight, as each side has one and it would cancel out.
      if (type != King) add(Material + type, 1);
      add(PieceSquare + type * 64 + relativeSquare(us, s), 1);
      if (type == Pawn || type == King) continue;
      const Bitboard a = type == Knight   ? knightAttacks(s)
                         : type == Bishop ? bishopAttacks(s, occ)
                         : type == Rook   ? rookAttacks(s, occ)
                                          : queenAttacks(s, occ);
      // This map is complete only after the loop; the safe-check and hanging-piece terms below
      // depend on that.
      ourAttacks |= a;
      // Squares held by our own pieces still count, except those of pawns and king; squares
      // covered by enemy pawns do not. A count of zero has its own weight.
      const int mobility = bitCount(a & mobilityArea);
      switch (type) {
        case Knight:
          add(KnightMobility + mobility, 1);
          break;
        case Bishop:
          add(BishopMobility + mobility, 1);
          break;
        case Rook: {
          add(RookMobility + mobility, 1);
          const Bitboard file = fileMask(s & 7);
          if (!(file & ourPawns)) add((file & theirPawns) ? RookHalfOpenFile : RookOpenFile, 1);
          break;
        }
        default:
          add(QueenMobility + mobility, 1);
          break;
      }
      // Counts squares, not pieces: a rook reaching three zone squares adds its type's weight
      // three times.
      if (const int hits = bitCount(a & theirZone)) add(KingZoneAttack + type, hits);
    }
  }
  if (bitCount(pos.pieces(us, Bishop)) >= 2) add(BishopPair, 1);

  // Pawn structure and passed pawns.
  for (Bitboard b = ourPawns; b;) {
    const int s = popLowest(b);
    const int file = s & 7;
    const int rank = relativeRank(us, s);
    const int stop = us == WhiteSide ? s + 8 : s - 8;
    // Only the rear pawn of a pair sees the other ahead: with white pawns on e2 and e4, e2 is
    // doubled and cannot be passed, while e4 still can.
    const bool blockedByOwn = Spans.forward[us][s] & ourPawns;
    if (!(adjacentFiles(file) & ourPawns)) add(IsolatedPawn, 1);
    if (blockedByOwn) add(DoubledPawn, 1);
    const Bitboard beside = (eastOne(bitAt(s)) | westOne(bitAt(s))) & ourPawns;
    // The squares an enemy pawn on s would attack are those from which our pawns defend s.
    const bool defended = pawnAttacks(them, s) & ourPawns;
    if (beside || defended) {
      add(ConnectedPawn + rank, 1);
    } else if ((adjacentFiles(file) & ourPawns) && !(Spans.backSupport[us][s] & ourPawns) &&
               (theirPawnAttacks & bitAt(stop))) {
      // Reached when the neighbouring pawns have all moved ahead and an enemy pawn guards the stop
      // square. White d3 with pawns on c4 and e4 against a black pawn on e5 is such a case.
      add(BackwardPawn, 1);
    }
    if (!(Spans.passedMask[us][s] & theirPawns) && !blockedByOwn) {
      add(PassedPawn + rank, 1);
      // A piece of either colour ahead of the pawn cancels this bonus, though the pawn stays
      // passed.
      if (!(Spans.forward[us][s] & occ)) add(PassedFreePath + rank, 1);
      // Distances run to the square in front of the pawn and multiply a weight chosen by rank.
      add(PassedOwnKing + rank, distance(ourKing, stop));
      add(PassedEnemyKing + rank, distance(theirKing, stop));
    }
  }

  // Our king: its pawn shield, open files beside it, and the squares from
  // which enemy pieces could check it unopposed.
  {
    // Clamping keeps three real files in view: a king on h1 is judged on f, g and h.
    const int kingFile = std::clamp(ourKing & 7, 1, 6);
    for (int f = kingFile - 1; f <= kingFile + 1; ++f) {
      const Bitboard filePawns = fileMask(f) & ourPawns;
      const int kingRank = relativeRank(us, ourKing);
      // 0 is a pawn one rank ahead of the king, 1 two ranks ahead, 2 none at either distance; the
      // nearest wins when a file holds several.
      int shield = 2;  // missing
      for (Bitboard p = filePawns; p;) {
        const int r = relativeRank(us, popLowest(p)) - kingRank;
        if (r == 1) shield = std::min(shield, 0);
        if (r == 2) shield = std::min(shield, 1);
      }
      add(PawnShield + shield, 1);
      if (!filePawns) add(KingOpenFile, 1);
    }
    // A check from a square we attack, or from one of their own pieces, is no threat.
    const Bitboard targets = ~pos.pieces(them) & ~ourAttacks;
    // Lines are drawn from our king outwards: a rook or queen on one of these squares would give
    // check.
    const Bitboard rookLines = rookAttacks(ourKing, occ);
    const Bitboard bishopLines = bishopAttacks(ourKing, occ);
    const Bitboard knightChecks = knightAttacks(ourKing) & theirMinorAttacks & targets;
    int knightCount = 0;
    for (Bitboard n = pos.pieces(them, Knight); n;) {
      // Counts knights able to check, each once however many squares it has; the slider terms
      // below count checking squares instead.
      if (knightAttacks(popLowest(n)) & knightChecks) ++knightCount;
    }
    if (knightCount) add(SafeCheck + Knight, knightCount);
    Bitboard bishopAttackSet = 0, rookAttackSet = 0, queenAttackSet = 0;
    for (Bitboard x = pos.pieces(them, Bishop); x;)
      bishopAttackSet |= bishopAttacks(popLowest(x), occ);
    for (Bitboard x = pos.pieces(them, Rook); x;) rookAttackSet |= rookAttacks(popLowest(x), occ);
    for (Bitboard x = pos.pieces(them, Queen); x;)
      queenAttackSet |= queenAttacks(popLowest(x), occ);
    if (const int n = bitCount(bishopLines & bishopAttackSet & targets)) add(SafeCheck + Bishop, n);
    if (const int n = bitCount(rookLines & rookAttackSet & targets)) add(SafeCheck + Rook, n);
    if (const int n =
            bitCount((rookLines | bishopLines) & queenAttackSet & targets & ~kingAttacks(ourKing)))
      add(SafeCheck + Queen, n);
  }

  // Threats against our pieces.
  for (int type = Pawn; type <= Queen; ++type) {
    const Bitboard ours = pos.pieces(us, type);
    if (type != Pawn) {
      // Pawns are left out here, since pawns attacking each other are no such threat.
      if (const int n = bitCount(ours & theirPawnAttacks)) add(ThreatByPawn + type, n);
    }
    if (const int n = bitCount(ours & theirMinorAttacks)) add(ThreatByMinor + type, n);
    if (const int n = bitCount(ours & theirRookAttacks)) add(ThreatByRook + type, n);
  }
  // An attack set includes the first piece it meets, so ourAttacks also covers our defended
  // pieces; what remains is attacked with no defender.
  const Bitboard hanging = own & ~pos.pieces(us, King) & ~ourPawns & theirAttacks & ~ourAttacks;
  if (const int n = bitCount(hanging)) add(HangingPiece, n);
  return total;
}

template <bool Trace>
int FullEvaluator::compute(const Position& pos, EvalTrace* trace) const {
  // The trace pointer is touched only when Trace is true, so the plain variant may be given null.
  if constexpr (Trace) *trace = EvalTrace();
  Score score = side<Trace>(pos, WhiteSide, trace) - side<Trace>(pos, BlackSide, trace);
  const int us = pos.sideToMove();
  score += us == WhiteSide ? w_[Tempo] : -w_[Tempo];
  if constexpr (Trace) trace->count[Tempo] += us == WhiteSide ? 1 : -1;
  const int phase = phaseOf(pos);
  // Takes the endgame score after the tempo term and still from White's view, since its sign tells
  // scaleOf() which side is stronger.
  const int scale = scaleOf(pos, score.eg());
  if constexpr (Trace) {
    trace->phase = phase;
    trace->scale = scale;
  }
  const int blended =
      (score.mg() * phase + score.eg() * (MaxPhase - phase) * scale / FullScale) / MaxPhase;
  return us == WhiteSide ? blended : -blended;
}

// The template's body is visible only here, so both variants are instantiated for callers in other
// source files.
template int FullEvaluator::compute<false>(const Position&, EvalTrace*) const;
template int FullEvaluator::compute<true>(const Position&, EvalTrace*) const;

}  // namespace corvane::full
