#include "engine/classic/evaluate.h"

#include <bit>
#include <cstdint>

#include "board/processor.h"

namespace corvane {

namespace {

// Base tables: 64 values from white's side, index 0 = a8 ... 7 = h8, 8 = a7 ... 63 = h1.
// clang-format off
constexpr int pawnTable[64] = {
   0,  0,  0,   0,   0,  0,  0,  0,
   5, 10, 15,  20,  20, 15, 10,  5,
   4,  8, 12,  16,  16, 12,  8,  4,
   3,  6,  9,  12,  12,  9,  6,  3,
   2,  4,  6,   8,   8,  6,  4,  2,
   1,  3,  3,   4,   4,  3, 20,  1,
   0,  0,  0, -20, -20, 20,  0, 20,
   0,  0,  0,   0,   0,  0,  0,  0,
};

constexpr int minorTable[64] = {
  -10, -10, -10, -10, -10, -10, -10, -10,
  -10,   0,   0,   0,   0,   0,   0, -10,
  -10,   0,   5,   5,   5,   5,   0, -10,
  -10,   0,   5,  10,  10,   5,   0, -10,
  -10,   0,   5,  10,  10,   5,   0, -10,
  -10,   0,   5,   5,   5,   5,   0, -10,
  -10,   0,   0,   0,   0,   0,   0, -10,
  -20, -20, -20, -20, -20, -20, -20, -20,
};

constexpr int kingMiddleTable[64] = {
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -20, -20, -20, -20, -20, -20, -20, -20,
  -10,   0,  10, -20,   0, -20,  10,   0,
};

constexpr int kingEndTable[64] = {
  -5, -5, -5, -5, -5, -5, -5, -5,
  -5,  0,  0,  0,  0,  0,  0, -5,
  -5,  0,  5,  5,  5,  5,  0, -5,
  -5,  0,  5, 10, 10,  5,  0, -5,
  -5,  0,  5, 10, 10,  5,  0, -5,
  -5,  0,  5,  5,  5,  5,  0, -5,
  -5,  0,  0,  0,  0,  0,  0, -5,
  -5, -5, -5, -5, -5, -5, -5, -5,
};

constexpr int kingsideShield[64] = {
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  5,  5,  5,
  0, 0, 0, 0, 0, 10, 10, 10,
  0, 0, 0, 0, 0, 20, 20, 20,
  0, 0, 0, 0, 0,  0,  0,  0,
};

constexpr int queensideShield[64] = {
   0,  0,  0, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
   5,  5,  5, 0, 0, 0, 0, 0,
  10, 10, 10, 0, 0, 0, 0, 0,
  20, 20, 20, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
};
// clang-format on

constexpr int DoubledPawnPenalty = 5;
constexpr int IsolatedPawnPenalty = 30;
constexpr int IsolatedOpposedPawnPenalty = 20;  // an enemy pawn shares the file
constexpr int PassedPawnFactor = 2;             // times the pawn's square value

constexpr int WhiteIndex = 0;
constexpr int BlackIndex = 1;

// 0x88 square to base-table index; only meaningful for on-board squares.
constexpr int squareIndex(int square) { return (7 - rankOf(square)) * 8 + fileOf(square); }
// Base-table index of the same file on the mirrored rank: black reads its values there.
constexpr int mirrorIndex(int k) { return (7 - k / 8) * 8 + k % 8; }

int minorMaterial(const Board& board, int colour) {
  int total = 0;
  for (int e = 0; e < PieceSlots; ++e) {
    const int code = board.pieces[e].code;
    const int type = pieceType(code);
    if (pieceColour(code) == colour && type >= Bishop && type <= Queen) total += pieceValue[type];
  }
  return total;
}

// Square of the king of colour, or -1 when its reference is not a live king.
int kingSquare(const Board& board, int colour) {
  const int entry = board.kingEntry(colour);
  if (entry < 0 || entry >= PieceSlots) return -1;
  const PieceEntry& king = board.pieces[entry];
  return king.code == colour + King ? king.square : -1;
}

// King table and pawn shield for one colour, judged by the opponent's material.
void prepareKing(Evaluator::Tables& pieceSquare, const Board& board, int colour) {
  const bool white = colour == White;
  const int c = white ? WhiteIndex : BlackIndex;
  const bool endgame = minorMaterial(board, opponentOf(colour)) <= EndgameMaterial;
  const int home = white ? 0 : 7;
  const int king = kingSquare(board, colour);
  const int* shield = nullptr;
  if (!endgame && king >= 0 && rankOf(king) == home) {
    if (fileOf(king) >= 5) shield = kingsideShield;
    if (fileOf(king) <= 2) shield = queensideShield;
  }
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq)) continue;
    const int k = white ? squareIndex(sq) : mirrorIndex(squareIndex(sq));
    pieceSquare[c][King][sq] += endgame ? kingEndTable[k] : kingMiddleTable[k];
    if (shield != nullptr) pieceSquare[c][Pawn][sq] += shield[k];
  }
}

// 64-square index (8 * rank + file) of an on-board 0x88 square, and back.
constexpr int bitOf(int square) { return (square >> 1 & ~7) | (square & 7); }
constexpr int squareOfBit(int bit) { return bit + (bit & ~7); }

constexpr std::uint64_t EveryRank = 0x0101010101010101ULL;
// The pawn set restricted to the files of an 8-bit file mask.
constexpr std::uint64_t onFiles(std::uint64_t pawns, unsigned files) {
  return pawns & (files * EveryRank);
}

struct FileMasks {
  unsigned any;      // files holding at least one pawn
  unsigned several;  // files holding two or more
};

FileMasks filesOf(std::uint64_t pawns) {
  // Fold the eight ranks onto one in three halvings; a file holds several pawns
  // when two halves meet on it at any step.
  std::uint64_t any = (pawns | pawns >> 32) & 0xFFFFFFFFULL;
  std::uint64_t several = (pawns & pawns >> 32) & 0xFFFFFFFFULL;
  several = (several | several >> 16 | (any & any >> 16)) & 0xFFFF;
  any = (any | any >> 16) & 0xFFFF;
  several = (several | several >> 8 | (any & any >> 8)) & 0xFF;
  any = (any | any >> 8) & 0xFF;
  return {static_cast<unsigned>(any), static_cast<unsigned>(several)};
}

// Bits set in x, by the instruction when Hardware (only inside a function built
// for it) and otherwise by arithmetic.
template <bool Hardware>
[[gnu::always_inline]] inline int countBits(std::uint64_t x) {
  if constexpr (Hardware) {
    return __builtin_popcountll(x);
  } else {
    return portableBitCount(x);
  }
}

// Doubled, isolated and passed terms of one colour's pawns against the other's;
// passedFiles gets the files on which that colour's pawns count as passed.
template <bool Hardware>
[[gnu::always_inline]] inline int pawnTerms(std::uint64_t own, FileMasks mine, unsigned theirs,
                                            const int* pawnValue, std::uint8_t& passedFiles) {
  const unsigned isolated = mine.any & ~((mine.any << 1) | (mine.any >> 1));
  const unsigned passed = mine.any & ~(theirs | (theirs << 1) | (theirs >> 1));
  passedFiles = static_cast<std::uint8_t>(passed);
  int score = -DoubledPawnPenalty * countBits<Hardware>(onFiles(own, mine.several));
  score -= IsolatedOpposedPawnPenalty * countBits<Hardware>(onFiles(own, isolated & theirs));
  score -= IsolatedPawnPenalty * countBits<Hardware>(onFiles(own, isolated & ~theirs));
  for (std::uint64_t p = onFiles(own, passed); p != 0; p &= p - 1)
    score += PassedPawnFactor * pawnValue[squareOfBit(std::countr_zero(p))];
  return score;
}

// White's view of the pawn terms of both colours.
template <bool Hardware>
[[gnu::always_inline]] inline int pawnStructureOf(const Evaluator::Tables& pieceSquare,
                                                  std::uint64_t white, std::uint64_t black,
                                                  std::uint8_t* passedFiles) {
  const FileMasks w = filesOf(white);
  const FileMasks b = filesOf(black);
  return pawnTerms<Hardware>(white, w, b.any, pieceSquare[WhiteIndex][Pawn],
                             passedFiles[WhiteIndex]) -
         pawnTerms<Hardware>(black, b, w.any, pieceSquare[BlackIndex][Pawn],
                             passedFiles[BlackIndex]);
}

int portablePawnStructure(const Evaluator::Tables& pieceSquare, std::uint64_t white,
                          std::uint64_t black, std::uint8_t* passedFiles) {
  return pawnStructureOf<false>(pieceSquare, white, black, passedFiles);
}

// The processor's answer is asked once (board/processor.h says why the pawn
// terms take a target attribute).
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("popcnt")]] int popcountPawnStructure(const Evaluator::Tables& pieceSquare,
                                                    std::uint64_t white, std::uint64_t black,
                                                    std::uint8_t* passedFiles) {
  return pawnStructureOf<true>(pieceSquare, white, black, passedFiles);
}

int pawnStructure(const Evaluator::Tables& pieceSquare, std::uint64_t white, std::uint64_t black,
                  std::uint8_t* passedFiles) {
  static const bool countsBits = processorFeatures().popcnt;
  return countsBits ? popcountPawnStructure(pieceSquare, white, black, passedFiles)
                    : portablePawnStructure(pieceSquare, white, black, passedFiles);
}
#else
int pawnStructure(const Evaluator::Tables& pieceSquare, std::uint64_t white, std::uint64_t black,
                  std::uint8_t* passedFiles) {
  return portablePawnStructure(pieceSquare, white, black, passedFiles);
}
#endif

constexpr std::uint64_t WhitePawnHashFactor = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t BlackPawnHashFactor = 0xC2B2AE3D27D4EB4FULL;

// pawnStructure through the cache: the same pawn sets recur across the tree.
int cachedPawnStructure(const Evaluator::Tables& pieceSquare, Evaluator::PawnEntry* cache,
                        std::uint64_t white, std::uint64_t black, std::uint8_t* passedFiles) {
  const std::uint64_t hash = white * WhitePawnHashFactor ^ black * BlackPawnHashFactor;
  Evaluator::PawnEntry& entry = cache[hash >> (64 - Evaluator::PawnCacheBits)];
  if (entry.white != white || entry.black != black) {
    entry.score = pawnStructure(pieceSquare, white, black, entry.passedFiles);
    entry.white = white;
    entry.black = black;
  }
  passedFiles[WhiteIndex] = entry.passedFiles[WhiteIndex];
  passedFiles[BlackIndex] = entry.passedFiles[BlackIndex];
  return entry.score;
}

}  // namespace

void Evaluator::prepare(const Board& board) {
  for (PawnEntry& entry : pawnCache_) entry = PawnEntry{};
  Tables& pieceSquare = pieceSquare_;
  for (auto& colour : pieceSquare)
    for (auto& row : colour)
      for (int& value : row) value = 0;
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq)) continue;
    const int k = squareIndex(sq);
    const int m = mirrorIndex(k);
    pieceSquare[WhiteIndex][Pawn][sq] = pieceValue[Pawn] + pawnTable[k];
    pieceSquare[BlackIndex][Pawn][sq] = pieceValue[Pawn] + pawnTable[m];
    pieceSquare[WhiteIndex][Bishop][sq] = pieceValue[Bishop] + minorTable[k];
    pieceSquare[BlackIndex][Bishop][sq] = pieceValue[Bishop] + minorTable[m];
    pieceSquare[WhiteIndex][Knight][sq] = pieceValue[Knight] + minorTable[k];
    pieceSquare[BlackIndex][Knight][sq] = pieceValue[Knight] + minorTable[m];
    for (int c : {WhiteIndex, BlackIndex}) {
      pieceSquare[c][Rook][sq] = pieceValue[Rook];
      pieceSquare[c][Queen][sq] = pieceValue[Queen];
      pieceSquare[c][King][sq] = pieceValue[King];
    }
  }
  prepareKing(pieceSquare, board, White);
  prepareKing(pieceSquare, board, Black);
}

EvaluationBase Evaluator::base(const Board& board) const {
  const Tables& pieceSquare = pieceSquare_;
  EvaluationBase base;
  int values[2] = {0, 0};
  for (int c : {WhiteIndex, BlackIndex}) {
    for (std::uint32_t live = board.liveEntries[c]; live != 0; live &= live - 1) {
      const PieceEntry& entry = board.pieces[std::countr_zero(live)];
      const int type = pieceType(entry.code);
      values[c] += pieceSquare[c][type][entry.square];
      if (type == Pawn) base.pawns[c] |= std::uint64_t{1} << bitOf(entry.square);
    }
  }
  base.squareValues = values[WhiteIndex] - values[BlackIndex];
  base.pawnStructure =
      pawnStructure(pieceSquare, base.pawns[WhiteIndex], base.pawns[BlackIndex], base.passedFiles);
  return base;
}

int Evaluator::evaluate(const Board& board, int side) const {
  // Every term of one colour has its exact negative for the other, so the score
  // is computed from white's side and turned for black.
  const int total = base(board).total();
  return side == Black ? -total : total;
}

namespace {

// The parts after m; with WithPawnSets false only the result's total is meant
// to be read (its pawn sets and passed files are left unset).
template <bool WithPawnSets>
EvaluationBase applyMove(const Evaluator::Tables& pieceSquare, Evaluator::PawnEntry* pawnCache,
                         const EvaluationBase& base, Move m) {
  const int c = m.isBlackMover() ? BlackIndex : WhiteIndex;
  const int o = 1 - c;
  const int from = m.from();
  const int to = m.to();
  const int type = m.moverType();
  const int(*own)[128] = pieceSquare[c];
  EvaluationBase next;
  next.pawnStructure = base.pawnStructure;
  if constexpr (WithPawnSets) {
    next.pawns[WhiteIndex] = base.pawns[WhiteIndex];
    next.pawns[BlackIndex] = base.pawns[BlackIndex];
    next.passedFiles[WhiteIndex] = base.passedFiles[WhiteIndex];
    next.passedFiles[BlackIndex] = base.passedFiles[BlackIndex];
  }
  int gain;  // square values gained by the mover's colour
  if (m.isCastle()) {
    const CastlingRule& rule = castlingRuleOf(m, c);
    gain = own[King][rule.kingTo] - own[King][rule.kingFrom] + own[Rook][rule.rookTo] -
           own[Rook][rule.rookFrom];
    next.squareValues = base.squareValues + (c == WhiteIndex ? gain : -gain);
    return next;
  }
  const int placed = m.isPromotion() ? m.promotionPiece() : type;
  gain = own[placed][to] - own[type][from];
  const int captured = m.captured();
  const int victimSquare = m.isEnPassant() ? (c == WhiteIndex ? to - 16 : to + 16) : to;
  if (captured != 0) gain += pieceSquare[o][captured][victimSquare];
  next.squareValues = base.squareValues + (c == WhiteIndex ? gain : -gain);
  if (type != Pawn && captured != Pawn) return next;
  if (type == Pawn && captured == 0 && !m.isPromotion()) {
    // A straight push keeps every file count, so doubled, isolated and passed
    // status stay; a passed pawn's bonus follows its square value.
    if constexpr (WithPawnSets)
      next.pawns[c] = (base.pawns[c] & ~(std::uint64_t{1} << bitOf(from))) | std::uint64_t{1}
                                                                                 << bitOf(to);
    if ((base.passedFiles[c] >> fileOf(from)) & 1) {
      const int bonus = PassedPawnFactor * (own[Pawn][to] - own[Pawn][from]);
      next.pawnStructure += c == WhiteIndex ? bonus : -bonus;
    }
    return next;
  }
  std::uint64_t pawns[2] = {base.pawns[WhiteIndex], base.pawns[BlackIndex]};
  if (type == Pawn) {
    pawns[c] &= ~(std::uint64_t{1} << bitOf(from));
    if (!m.isPromotion()) pawns[c] |= std::uint64_t{1} << bitOf(to);
  }
  if (captured == Pawn) pawns[o] &= ~(std::uint64_t{1} << bitOf(victimSquare));
  next.pawnStructure = cachedPawnStructure(pieceSquare, pawnCache, pawns[WhiteIndex],
                                           pawns[BlackIndex], next.passedFiles);
  if constexpr (WithPawnSets) {
    next.pawns[WhiteIndex] = pawns[WhiteIndex];
    next.pawns[BlackIndex] = pawns[BlackIndex];
  }
  return next;
}

// Captures, promotions and castling: kept out of line so that the common quiet
// move pays for no more registers than it uses.
[[gnu::noinline]] int totalAfterSlow(const Evaluator::Tables& pieceSquare,
                                     Evaluator::PawnEntry* pawnCache, const EvaluationBase& base,
                                     Move m) {
  return applyMove<false>(pieceSquare, pawnCache, base, m).total();
}

}  // namespace

EvaluationBase Evaluator::afterMove(const EvaluationBase& base, Move m) const {
  return applyMove<true>(pieceSquare_, pawnCache_, base, m);
}

int Evaluator::totalAfter(const EvaluationBase& base, Move m) const {
  // applyMove without building the parts: a leaf needs only the sum. Quiet
  // moves, and captures between pieces (no pawn on either side, so the pawn
  // terms stay), are summed here; the rest take the out-of-line path.
  if (m.hasAnyFlag(MoveCastleKingside | MoveCastleQueenside | MovePromotion))
    return totalAfterSlow(pieceSquare_, pawnCache_, base, m);
  const int captured = m.captured();
  const int type = m.moverType();
  if (captured != 0 && (captured == Pawn || type == Pawn))
    return totalAfterSlow(pieceSquare_, pawnCache_, base, m);
  const int c = m.colourIndex();
  const int from = m.from();
  const int to = m.to();
  const int(*own)[128] = pieceSquare_[c];
  int gain = own[type][to] - own[type][from];
  if (captured != 0) gain += pieceSquare_[1 - c][captured][to];
  if (type == Pawn && ((base.passedFiles[c] >> fileOf(from)) & 1))
    gain += PassedPawnFactor * (own[Pawn][to] - own[Pawn][from]);
  return base.total() + (c == WhiteIndex ? gain : -gain);
}

}  // namespace corvane
