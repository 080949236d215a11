// The full evaluation's weights: every number it adds, one named table per
// term, each a middlegame and an endgame value. The values live in
// full_weights.cpp, which the tuner (corvane-tune) writes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace corvane::full {

// A middlegame and an endgame value packed in one word, so that sums of both
// cost one addition.
class Score {
 public:
  constexpr Score() = default;
  constexpr Score(int mg, int eg)
      : packed_(static_cast<std::int32_t>(static_cast<std::uint32_t>(eg) << 16) + mg) {}
  constexpr int mg() const {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(packed_));
  }
  constexpr int eg() const {
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(packed_ + 0x8000) >> 16));
  }
  constexpr Score operator+(Score o) const { return fromPacked(packed_ + o.packed_); }
  constexpr Score operator-(Score o) const { return fromPacked(packed_ - o.packed_); }
  constexpr Score operator-() const { return fromPacked(-packed_); }
  constexpr Score operator*(int n) const { return fromPacked(packed_ * n); }
  constexpr Score& operator+=(Score o) { return *this = *this + o; }
  constexpr Score& operator-=(Score o) { return *this = *this - o; }
  friend constexpr bool operator==(Score a, Score b) { return a.packed_ == b.packed_; }

 private:
  static constexpr Score fromPacked(std::int32_t p) {
    Score s;
    s.packed_ = p;
    return s;
  }
  std::int32_t packed_ = 0;
};
using S = Score;

// Ranks and squares are the owner's view: rank 0 is its first rank, and a
// black piece's square is mirrored (s ^ 56).
struct EvalWeights {
  Score material[7];         // by piece type; [0] and the king unused
  Score pieceSquare[7][64];  // by piece type and square
  Score knightMobility[9];   // by reachable squares not attacked by enemy pawns
  Score bishopMobility[14];
  Score rookMobility[15];
  Score queenMobility[28];
  Score passedPawn[8];       // by rank
  Score passedFreePath[8];   // by rank, when nothing stands in front of it
  Score passedOwnKing[8];    // by rank, times the own king's distance to the stop square
  Score passedEnemyKing[8];  // by rank, times the enemy king's distance to it
  Score connectedPawn[8];    // by rank: a neighbour beside it or defending it
  Score isolatedPawn[1];
  Score doubledPawn[1];
  Score backwardPawn[1];
  Score kingZoneAttack[7];  // by attacker type, per attacked square around the king
  Score safeCheck[7];       // by checker type, per square it could check from unopposed
  Score pawnShield[3];      // own pawns one and two ranks in front of the king; a missing one
  Score kingOpenFile[1];    // per king-side file without own pawns
  Score threatByPawn[7];    // by type of the piece a pawn attacks
  Score threatByMinor[7];   // by type of the piece a knight or bishop attacks
  Score threatByRook[7];
  Score hangingPiece[1];  // attacked and not defended
  Score bishopPair[1];
  Score rookOpenFile[1];
  Score rookHalfOpenFile[1];
  Score tempo[1];
};

constexpr int WeightCount = static_cast<int>(sizeof(EvalWeights) / sizeof(Score));
using WeightVector = std::array<Score, WeightCount>;
static_assert(sizeof(WeightVector) == sizeof(EvalWeights), "weights are a flat table");

// The index of a table's first weight in the flat view.
#define CORVANE_WEIGHT_INDEX(member) \
  static_cast<int>(offsetof(::corvane::full::EvalWeights, member) / sizeof(::corvane::full::Score))

inline WeightVector flatten(const EvalWeights& w) { return std::bit_cast<WeightVector>(w); }
inline EvalWeights unflatten(const WeightVector& v) { return std::bit_cast<EvalWeights>(v); }

// The table the evaluation uses (full_weights.cpp).
extern const EvalWeights TunedWeights;

// The name and extent of each table, in declaration order (for the tuner's writer).
struct WeightTableInfo {
  const char* name;
  int first;
  int size;
  int rows;  // > 1 for a table of tables (pieceSquare)
};
extern const WeightTableInfo WeightTables[];
extern const int WeightTableCount;

}  // namespace corvane::full
