// Score bounds of the full search, in centipawns from the side to move's view.
#pragma once

namespace corvane::full {

// The deepest ply the search reaches (its stacks are sized by it).
constexpr int MaxPly = 128;
constexpr int Infinite = 32001;
constexpr int MateScore = 32000;  // mated at the root; a mate at ply p scores MateScore - p
constexpr int MateInMaxPly = MateScore - MaxPly;
constexpr int DrawScore = 0;

constexpr int matedIn(int ply) { return -MateScore + ply; }
constexpr int mateIn(int ply) { return MateScore - ply; }
constexpr bool isMateScore(int score) { return score >= MateInMaxPly || score <= -MateInMaxPly; }
// Moves to mate for a mate score: positive when the side to move mates.
constexpr int mateDistance(int score) {
  return score > 0 ? (MateScore - score + 1) / 2 : -(MateScore + score) / 2;
}

}  // namespace corvane::full
